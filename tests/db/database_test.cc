/*
 * Checks what opening the database file does: the tables and columns it creates, the seed rows and
 * admin account it writes, the indexes it adds to an older file, the permissions it sets and how
 * it fails on an unusable path or file. A restart is modelled by opening a new TestApp on the same
 * TempDir after the earlier one has gone out of scope. The two helpers read the result through a
 * raw connection, so they see the stored rows as they are. Where start_admin_password_hash is
 * used, it is called before the TestApp is opened, so that start can find the hash prepared ahead.
 */
#include "db/database.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "db/password.h"
#include "db/schema.h"
#include "support/test_app.h"

using nlohmann::json;

namespace {

// "table: col col col" for every table but SQLite's own, in name order.
std::vector<std::string> table_shapes(const TestApp& t) {
  auto conn = t.raw();
  std::vector<std::string> tables;
  auto r = conn.query(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' "
      "ORDER BY name",
      {}, [&](const db::Row& row) -> CommandResult<void> {
        // The name column of sqlite_master is dereferenced directly, on the assumption that it is
        // never NULL.
        tables.push_back(*row.get_text(0));
        return {};
      });
  EXPECT_TRUE(r.has_value());
  std::vector<std::string> shapes;
  // The column query's result is discarded; if it failed, the shape would stay as the bare "name:"
  // and the comparison in the test would show it.
  for (const auto& name : tables) {
    std::string shape = name + ":";
    (void)conn.query("SELECT name FROM pragma_table_info(?1) ORDER BY cid",
                     {std::string_view(name)}, [&](const db::Row& row) -> CommandResult<void> {
                       shape += " " + *row.get_text(0);
                       return {};
                     });
    shapes.push_back(shape);
  }
  return shapes;
}

// Reading the stored hash lets the tests compare salts across starts and check the stored form,
// rather than only whether a login succeeds.
std::string stored_admin_hash(const TestApp& t) {
  return t.scalar("SELECT password_hash FROM users WHERE username = 'admin'");
}

}  // namespace

// The expected list is in name order because table_shapes sorts by name, and each line's columns
// are in declaration order, so adding or moving a column means editing the matching line here.
TEST(Database, NewFileHasTheSeventeenTablesWithColumnsInOrder) {
  TestApp t;
  std::vector<std::string> expected = {
      "audit_logs: id user_id action details created_at",
      "bill_of_materials: id service_id material_id quantity",
      "customers: id name phone address notes",
      "debts: id order_id customer_id amount deadline created_at status notes",
      "devices: id device_id user_agent last_seen",
      "employee_payments: id user_id amount payment_type description created_at",
      "expenses: id amount reason created_at type user_id",
      "inventory_transactions: id material_id quantity type related_order_id created_at",
      "materials: id name unit",
      "order_items: id order_id service_id quantity price unit custom_name",
      "orders: id customer_id total_amount paid_amount debt_amount status designer_id printer_id "
      "deadline task_description created_at discount_amount discount_type is_archived currency "
      "payment_type debt_deadline debt_status",
      "payments: id order_id amount payment_type created_at",
      "services: id name price",
      "settings: key value",
      "status_history: id order_id status reason_for_rework created_at",
      "sync_queue: id action payload created_at",
      "users: id username password_hash role base_salary telegram_id",
  };
  EXPECT_EQ(table_shapes(t), expected);
}

TEST(Database, NewFileHoldsOnlyTheSeedRows) {
  TestApp t;
  // Twelve rows are the row with id 0 plus the eleven defaults with ids 1 to 11.
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM services"), "12");
  EXPECT_EQ(t.scalar("SELECT name || '|' || price FROM services WHERE id = 0"),
            "Boshqa (Maxsus)|0");
  EXPECT_EQ(t.scalar("SELECT group_concat(id || '=' || name || '=' || price, ';') FROM "
                     "(SELECT * FROM services WHERE id > 0 ORDER BY id)"),
            "1=A4 Oq-qora nusxa=500;2=A4 Rangli nusxa=1500;3=A3 Oq-qora nusxa=1000;"
            "4=A3 Rangli nusxa=3000;5=Vizitka (100 ta)=45000;6=Banner (1 kv.m)=35000;"
            "7=Oracal (1 kv.m)=40000;8=Buklet / Flayer (A4)=2500;9=Foto chop etish "
            "10x15=2000;10=A4 Laminatsiya=3000;11=Pereplyot (Prujina)=15000");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM users"), "1");
  EXPECT_EQ(t.scalar("SELECT username || '|' || role || '|' || base_salary || '|' || "
                     "ifnull(telegram_id, 'null') FROM users"),
            "admin|admin|0|null");
  // The admin password must be kept in the hashed stored form and must check against the seed
  // password.
  std::string hash = stored_admin_hash(t);
  EXPECT_TRUE(is_stored_form(hash)) << hash;
  EXPECT_TRUE(verify_password(hash, "tulip482"));
  // Every one of these tables must be empty in a new file: only services and users get seed rows.
  for (const char* table : {"customers", "orders", "settings", "sync_queue", "debts", "devices",
                            "audit_logs", "expenses", "materials"})
    EXPECT_EQ(t.scalar(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
}

// A second start adds no rows but rewrites the admin hash, so the two hashes differ even though
// both check against the same password.
TEST(Database, SecondStartAddsNoRowAndRehashesTheAdminPassword) {
  TempDir dir;
  std::string first_hash;
  { first_hash = stored_admin_hash(TestApp(dir.path())); }
  // The first TestApp was a temporary, so it has already closed its file before this one opens it.
  TestApp t(dir.path());
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM services"), "12");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM users"), "1");
  std::string second_hash = stored_admin_hash(t);
  EXPECT_NE(first_hash, second_hash);  // a new salt
  EXPECT_TRUE(verify_password(second_hash, "tulip482"));
}

// A hash started ahead is used by the next start, and a login made right after opening waits for
// it; the start after that hashes again with a salt of its own.
TEST(Database, AdminPasswordHashedAheadIsWaitedForAndTakenByOneStartOnly) {
  TempDir dir;
  start_admin_password_hash();
  // Opened at once: the seeds are ready long before Argon2id is.
  TestApp t(dir.path());
  Reply r = t.call("login_user", R"({"username":"admin","passwordHash":"tulip482"})");
  ASSERT_TRUE(r.resolved) << r.json;
  EXPECT_EQ(r.value()["username"], "admin");
  std::string early = stored_admin_hash(t);
  // The prefix shows that the stored value is an Argon2id hash and not the plain password.
  EXPECT_TRUE(early.starts_with("$argon2id$")) << early;

  // The next start (none hashed ahead for it) writes a salt of its own.
  TestApp again(dir.path());
  std::string next = stored_admin_hash(again);
  EXPECT_NE(next, early);
  EXPECT_TRUE(verify_password(next, "tulip482"));
}

// A password changed through update_user is replaced at the next start; the login with the old
// password is rejected because the users commands wait for that pending write.
TEST(Database, AdminPasswordWrittenAfterTheStartIsAwaitedByTheUsersCommands) {
  TempDir dir;
  {
    TestApp t(dir.path());
    ASSERT_TRUE(t.call("update_user", R"({"id":1,"username":"admin","passwordHash":"eski-parol",)"
                                      R"("role":"admin","baseSalary":0})")
                    .resolved);
  }
  start_admin_password_hash();
  // The account is there, so the start leaves the password's write until
  // the hash arrives; the sign-ins come before it does.
  TestApp t(dir.path());
  auto login = [&](const char* password) {
    return t.call("login_user", json{{"username", "admin"}, {"passwordHash", password}}.dump());
  };
  // The old password fails even though the new hash may not yet have been written when the login
  // arrives, so the login waited for the write.
  EXPECT_EQ(login("eski-parol").error(), "Noto'g'ri login yoki parol");
  Reply r = login("tulip482");
  ASSERT_TRUE(r.resolved) << r.json;
  EXPECT_EQ(r.value()["id"], 1);
  EXPECT_TRUE(stored_admin_hash(t).starts_with("$argon2id$"));
}

// Each start brings back the admin password, and also an admin account when none is named admin.
TEST(Database, AdminPasswordAndAccountComeBackAtEveryStart) {
  TempDir dir;
  {
    TestApp t(dir.path());
    auto conn = t.raw();
    ASSERT_TRUE(
        conn.execute("UPDATE users SET password_hash = 'changed' WHERE username = 'admin'"));
  }
  {
    TestApp t(dir.path());
    EXPECT_TRUE(verify_password(stored_admin_hash(t), "tulip482"));
    auto conn = t.raw();
    // Renaming the account means the next start finds no admin, so it inserts a new one: the first
    // row becomes boss:admin and the second is a new admin:admin.
    ASSERT_TRUE(conn.execute("UPDATE users SET username = 'boss' WHERE username = 'admin'"));
  }
  {
    TestApp t(dir.path());
    EXPECT_EQ(t.scalar("SELECT group_concat(username || ':' || role, ',') FROM "
                       "(SELECT * FROM users ORDER BY id)"),
              "boss:admin,admin:admin");
    auto conn = t.raw();
    ASSERT_TRUE(conn.execute("DELETE FROM users"));
  }
  TestApp t(dir.path());
  // After every user is deleted, the re-created admin gets an id above 2, so ids 1 and 2 are not
  // reused.
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM users WHERE username = 'admin' AND id > 2"), "1");
}

// The default services are inserted only when row 0 is the only service left; row 0 itself is
// re-created when missing but not overwritten when present.
TEST(Database, DefaultServicesReturnOnlyWhenRowZeroIsAlone) {
  TempDir dir;
  {
    TestApp t(dir.path());
    auto conn = t.raw();
    ASSERT_TRUE(conn.execute("DELETE FROM services WHERE id > 0"));
  }
  {
    TestApp t(dir.path());
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM services"), "12");
    // The restored defaults take ids 12 to 22, not 1 to 11, which again shows that ids are not
    // reused.
    EXPECT_EQ(t.scalar("SELECT MIN(id) FROM services WHERE id > 0"), "12");  // ids never reused
    auto conn = t.raw();
    // Deleting every id except 12 also removes row 0, which tests the case where row 0 is missing
    // and another service exists.
    ASSERT_TRUE(conn.execute("DELETE FROM services WHERE id <> 12"));
  }
  {
    // Only another row: row 0 comes back, no defaults.
    TestApp t(dir.path());
    EXPECT_EQ(t.scalar("SELECT group_concat(id, ',') FROM (SELECT id FROM services ORDER BY id)"),
              "0,12");
    auto conn = t.raw();
    ASSERT_TRUE(conn.execute("UPDATE services SET name = 'Other', price = 7 WHERE id = 0"));
  }
  TestApp t(dir.path());
  // The edited name and price of row 0 survive a start, and no defaults are added because row 12
  // is still there.
  EXPECT_EQ(t.scalar("SELECT name || price FROM services WHERE id = 0"), "Other7");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM services"), "2");
}

// A start gives a debts row to an order whose debt_amount is positive and which has none; an order
// with zero debt gets none.
TEST(Database, BackfillGivesADebtRowToAnOrderWithAPositiveDebt) {
  TempDir dir;
  {
    TestApp t(dir.path());
    auto conn = t.raw();
    ASSERT_TRUE(conn.execute("INSERT INTO customers (name, phone) VALUES ('Ali', '1')"));
    // A dealer order: its total is its debt, and it has no debts row.
    ASSERT_TRUE(conn.execute(
        "INSERT INTO orders (customer_id, total_amount, paid_amount, debt_amount, status, "
        "currency) VALUES (1, 50000, 0, 50000, 'Yangi', 'USD')"));
    // This second order has zero debt, so the backfill must skip it; the expected single row
    // belongs to order 1.
    ASSERT_TRUE(conn.execute(
        "INSERT INTO orders (customer_id, total_amount, debt_amount, status) VALUES (1, 10, 0, "
        "'Yangi')"));
  }
  TestApp t(dir.path());
  EXPECT_EQ(
      t.scalar("SELECT order_id || '|' || customer_id || '|' || amount || '|' || status "
               "|| '|' || ifnull(deadline, 'null') || '|' || ifnull(notes, 'null') FROM debts"),
      "1|1|50000|faol|null|null");
  // A third start finds the debts row already there and adds no second one.
  TestApp again(dir.path());
  EXPECT_EQ(again.scalar("SELECT COUNT(*) FROM debts"), "1");
}

TEST(Database, ForeignKeysAndUniqueNamesAreEnforced) {
  TestApp t;
  auto conn = t.raw();
  // There is no customer 99, so the insert is rejected with SQLite's foreign-key error and no
  // order row is left.
  auto order = conn.execute("INSERT INTO orders (customer_id, status) VALUES (99, 'Yangi')");
  ASSERT_FALSE(order);
  EXPECT_EQ(order.error(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM orders"), "0");

  ASSERT_TRUE(conn.execute("INSERT INTO customers (name, phone) VALUES ('A', '1')"));
  ASSERT_TRUE(conn.execute("INSERT INTO orders (customer_id, status) VALUES (1, 'Yangi')"));
  ASSERT_TRUE(conn.execute("INSERT INTO debts (order_id, customer_id, amount) VALUES (1, 1, 5)"));
  // The debts row references order 1, so deleting that order fails.
  auto del = conn.execute("DELETE FROM orders WHERE id = 1");
  ASSERT_FALSE(del);
  EXPECT_EQ(del.error(), "FOREIGN KEY constraint failed");
  EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM orders"), "1");

  ASSERT_TRUE(conn.execute(
      "INSERT INTO order_items (order_id, service_id, quantity, price, custom_name) VALUES (1, "
      "0, 1, 5, 'Stand')"));
  // The order item points at service 0, so the row with id 0 cannot be deleted while an item uses
  // it.
  auto del0 = conn.execute("DELETE FROM services WHERE id = 0");
  ASSERT_FALSE(del0);
  EXPECT_EQ(del0.error(), "FOREIGN KEY constraint failed");

  // The seed admin already holds this username.
  auto dup = conn.execute(
      "INSERT INTO users (username, password_hash, role) VALUES ('admin', 'x', 'kassir')");
  ASSERT_FALSE(dup);
  EXPECT_EQ(dup.error(), "UNIQUE constraint failed: users.username");
  ASSERT_TRUE(conn.execute("INSERT INTO devices (device_id) VALUES ('d1')"));
  auto dup_device = conn.execute("INSERT INTO devices (device_id) VALUES ('d1')");
  ASSERT_FALSE(dup_device);
  EXPECT_EQ(dup_device.error(), "UNIQUE constraint failed: devices.device_id");

  // Leaving out the type gives the column's default value.
  ASSERT_TRUE(conn.execute("INSERT INTO expenses (amount, reason) VALUES (5, 'x')"));
  EXPECT_EQ(t.scalar("SELECT type FROM expenses"), "chiqim");
}

namespace {

// Masking with 0777 keeps only the permission bits, so the result can be compared with 0700 or
// 0600.
mode_t mode_of(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
  return st.st_mode & 0777;
}

}  // namespace

// A new folder is created as 0700 and the file as 0600, and looser modes left by an earlier start
// are narrowed again when the file is next opened.
TEST(Database, TheDataFolderAndFileAreTheOwnersAlone) {
  {
    TempDir root;
    TestApp t(root.path() / "fresh");
    EXPECT_EQ(mode_of(t.data_dir()), 0700u);
    EXPECT_EQ(mode_of(t.db_path()), 0600u);
  }
  {
    // An earlier start left them readable by everyone.
    TempDir root;
    std::filesystem::path dir = root.path() / "old";
    { TestApp first(dir); }
    // Loosening the modes after the first start means that only the second start can restore 0700
    // and 0600.
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    ASSERT_EQ(::chmod((dir / "brovantelsima.sqlite").c_str(), 0644), 0);
    TestApp again(dir);
    EXPECT_EQ(mode_of(dir), 0700u);
    EXPECT_EQ(mode_of(dir / "brovantelsima.sqlite"), 0600u);
  }
}

// quick_check_file passes a sound file, fails a file cut short after its first 4096 bytes plus 100
// more, and on a text file reports SQLite's "file is not a database" error.
TEST(Database, QuickCheckTellsASoundFileFromABrokenOne) {
  TestApp t;
  EXPECT_TRUE(quick_check_file(t.db_path()));
  TempDir d;
  std::filesystem::path cut = d.path() / "cut.sqlite";
  std::filesystem::copy_file(t.db_path(), cut);
  std::filesystem::resize_file(cut, 4096 + 100);
  EXPECT_FALSE(quick_check_file(cut));
  std::ofstream(d.path() / "text.sqlite") << "not a database at all, just some text";
  auto r = quick_check_file(d.path() / "text.sqlite");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "file is not a database");
}

// As root, permission bits do not stop writing, so that branch uses a path under a regular file,
// which nobody can create.
TEST(Database, UnwritableFolderFailsToOpen) {
  if (geteuid() == 0) {
    // root writes through permission bits; a path under a regular file
    // cannot be created by anybody.
    TempDir dir;
    std::ofstream(dir.path() / "file") << "x";
    auto conn = open_and_prepare(dir.path() / "file" / "sub" / "brovantelsima.sqlite");
    ASSERT_FALSE(conn);
    EXPECT_EQ(conn.error(), "unable to open database file");
    return;
  }
  TempDir dir;
  // With mode 0500 the data subfolder cannot be created, so the open fails.
  chmod(dir.path().c_str(), 0500);
  auto conn = open_and_prepare(dir.path() / "data" / "brovantelsima.sqlite");
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error(), "unable to open database file");
}

TEST(Database, FileThatIsNotADatabaseFailsTheSchemaBatch) {
  TempDir dir;
  // 4096 bytes of 'x' fill a whole file that has no SQLite header, so the open fails on the schema
  // batch with SQLite's error rather than on the path.
  std::ofstream(dir.path() / "brovantelsima.sqlite") << std::string(4096, 'x');
  auto conn = open_and_prepare(dir.path() / "brovantelsima.sqlite");
  ASSERT_FALSE(conn);
  EXPECT_EQ(conn.error(), "file is not a database");
}

// When the App's folder resolver fails, the database path falls back to the working directory.
TEST(Database, UnresolvedDataFolderUsesTheWorkingDirectory) {
  TempDir dir;
  auto app = std::make_shared<App>(
      []() -> CommandResult<std::filesystem::path> { return fail("no folder"); },
      std::make_shared<TaskRuntime>(1));
  EXPECT_EQ(database_path(*app), std::filesystem::path(".") / "brovantelsima.sqlite");
  auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  auto conn = init_database(*app);
  // The working directory is restored before any assertion can end the test, so a failure does not
  // leave the process inside the removed TempDir.
  std::filesystem::current_path(cwd);
  ASSERT_TRUE(conn) << conn.error();
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "brovantelsima.sqlite"));
}

// XDG_DATA_HOME is used first, then HOME with .local/share, and with neither set the lookup fails.
TEST(Database, DataFolderFollowsXdgDataHome) {
  const char* old_xdg = std::getenv("XDG_DATA_HOME");
  const char* old_home = std::getenv("HOME");
  // The values are copied into strings, because the pointer from getenv may no longer be valid
  // after setenv or unsetenv.
  std::string saved = old_xdg ? old_xdg : "", saved_home = old_home ? old_home : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(*user_app_data_dir("com.pelmor.brovantelsima"),
            std::filesystem::path("/tmp/xdg-test/com.pelmor.brovantelsima"));
  unsetenv("XDG_DATA_HOME");
  setenv("HOME", "/home/kassa", 1);
  EXPECT_EQ(*user_app_data_dir("com.pelmor.brovantelsima"),
            std::filesystem::path("/home/kassa/.local/share/com.pelmor.brovantelsima"));
  unsetenv("HOME");
  EXPECT_FALSE(user_app_data_dir("com.pelmor.brovantelsima"));
  // Both variables are put back, so tests that run later in the same process see the environment
  // unchanged.
  if (old_xdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
  if (old_home) setenv("HOME", saved_home.c_str(), 1);
}

// A file from before the list and foreign-key indexes: its tables, its
// migrations and the six indexes it had, with rows in every big table.
TEST(Database, AnOlderFileTakesTheNewIndexesAndKeepsItsRows) {
  TempDir dir;
  std::filesystem::path file = dir.path() / "brovantelsima.sqlite";
  const char* const counts =
      "SELECT (SELECT COUNT(*) FROM customers) || '/' || (SELECT COUNT(*) FROM orders) || '/' || "
      "(SELECT COUNT(*) FROM order_items) || '/' || (SELECT COUNT(*) FROM audit_logs) || '/' || "
      "(SELECT COUNT(*) FROM debts) || '/' || (SELECT group_concat(name) FROM customers)";
  std::string before;
  {
    // The older file is built with a bare Connection and not open_and_prepare, so it has the
    // schema and migrations but only the first six speed indexes.
    auto conn = db::Connection::open(file);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->execute_batch(kSchemaBatch));
    // Migration results are ignored here, because only the file's final shape matters for this
    // setup.
    for (const char* sql : kMigrations) (void)conn->execute(sql);
    for (size_t i = 0; i < 6; ++i) ASSERT_TRUE(conn->execute(kSpeedIndexes[i]));
    ASSERT_TRUE(conn->execute_batch(
        "INSERT INTO services (name, price) VALUES ('s', 1);"
        "INSERT INTO customers (name, phone) VALUES ('\"Toshkent Reklama\" MChJ', '1'), ('b', "
        "'2');"
        "INSERT INTO orders (customer_id, status, total_amount, debt_amount) VALUES (1, "
        "'Yakunlangan', 123456789, 0), (2, 'Yangi', 5, 5);"
        "INSERT INTO order_items (order_id, service_id, quantity, price) VALUES (1, 1, 1, 1), (2, "
        "1, 2, 2);"
        "INSERT INTO audit_logs (action, created_at) VALUES ('A', '2021-01-01 00:00:00'), ('B', "
        "'2026-01-01 00:00:00');"));
    before =
        conn->query_row<std::string>(counts, {}, [](const db::Row& r) { return r.get_text(0); })
            .value_or("?");
    // idx_audit_logs_created is confirmed absent before the upgrade, so finding it afterwards
    // shows that open_and_prepare added it.
    EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM sqlite_master WHERE name = "
                              "'idx_audit_logs_created'")
                  .value_or(-1),
              0);
  }
  auto conn = open_and_prepare(file);
  ASSERT_TRUE(conn) << conn.error();
  // The backfill gave the unpaid order its debts row; nothing else moved.
  EXPECT_EQ(before, "2/2/2/2/0/\"Toshkent Reklama\" MChJ,b");
  EXPECT_EQ(conn->query_row<std::string>(counts, {}, [](const db::Row& r) { return r.get_text(0); })
                .value_or("?"),
            "2/2/2/2/1/\"Toshkent Reklama\" MChJ,b");
  // All sixteen named indexes must now exist, the original six and the added ones alike.
  for (const char* index :
       {"idx_audit_logs_created", "idx_debts_created", "idx_orders_active_created",
        "idx_orders_customer", "idx_orders_designer_created", "idx_orders_printer",
        "idx_debts_customer", "idx_order_items_service", "idx_bom_material",
        "idx_employee_payments_user", "idx_expenses_user", "idx_expenses_type_created_amount",
        "idx_payments_created_amount", "idx_payments_type_amount", "idx_inventory_order",
        "idx_devices_last_seen"})
    EXPECT_EQ(
        conn->query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?1",
                        {std::string_view(index)})
            .value_or(-1),
        1)
        << index;
  // The number of idx_ indexes must equal kSpeedIndexes exactly, so a name missing from that list,
  // or an extra index, shows up here.
  EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE "
                            "'idx_%'")
                .value_or(-1),
            static_cast<int64_t>(kSpeedIndexes.size()));
  // The file must pass SQLite's integrity check after the indexes have been built over existing
  // rows.
  EXPECT_EQ(conn->query_row<std::string>("PRAGMA integrity_check", {},
                                         [](const db::Row& r) { return r.get_text(0); })
                .value_or("?"),
            "ok");
  // The active orders' index holds only the active ones.
  EXPECT_EQ(conn->query_int("SELECT COUNT(*) FROM orders INDEXED BY idx_orders_active_created "
                            "WHERE COALESCE(is_archived, 0) = 0")
                .value_or(-1),
            2);
}
