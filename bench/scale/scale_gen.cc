// A shop's fifth year in one file: the application's own schema and
// migrations (open_and_prepare), then every table filled with prepared
// inserts in one transaction.
//
//   scale_gen OUT.sqlite [SCALE]    SCALE 1.0 (default) is the full size
#include <sqlite3.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace {

// Full-size row counts; every one is multiplied by the scale.
constexpr int64_t kCustomers = 20'000;
constexpr int64_t kServices = 300;
constexpr int64_t kMaterials = 200;
constexpr int64_t kOrders = 250'000;
constexpr int64_t kItems = 590'000;
constexpr int64_t kUnfinished = 3'000;
constexpr int64_t kPayments = 300'000;
constexpr int64_t kDebts = 43'000;
constexpr int64_t kCashEntries = 100'000;
constexpr int64_t kStaff = 30;
constexpr int64_t kAudit = 1'200'000;
constexpr int64_t kHistory = 740'000;
constexpr int64_t kSyncQueue = 495'000;
constexpr int64_t kStockMoves = 40'000;
constexpr int64_t kYears = 5;

// Prints the failing step with SQLite's last error message for the connection (empty when db is
// null) and ends the process, so no caller ever sees a partly loaded file continue.
[[noreturn]] void die(sqlite3* db, const char* what) {
  std::fprintf(stderr, "scale_gen: %s: %s\n", what, db ? sqlite3_errmsg(db) : "");
  std::exit(1);
}

// For statements without bound values; any failure exits with SQLite's message and the statement
// text.
void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "scale_gen: %s\n  in %s\n", err ? err : "", sql);
    std::exit(1);
  }
}

// A prepared insert bound in order: int64, text or null.
class Insert {
 public:
  // The SQL text is kept only for the error message in run; a statement that fails to prepare ends
  // the process here.
  Insert(sqlite3* db, const char* sql) : db_(db), sql_(sql) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) die(db, sql);
  }
  ~Insert() { sqlite3_finalize(stmt_); }
  // Each binder takes the next parameter index, so calls must follow the ?1, ?2, ... order of the
  // statement, one call per parameter per row.
  Insert& i(int64_t v) {
    sqlite3_bind_int64(stmt_, ++n_, v);
    return *this;
  }
  Insert& d(double v) {
    sqlite3_bind_double(stmt_, ++n_, v);
    return *this;
  }
  // SQLITE_TRANSIENT makes SQLite copy the bytes at bind time, which is what lets callers pass
  // temporary strings such as company_name(...) that die before run.
  Insert& t(std::string_view v) {
    sqlite3_bind_text(stmt_, ++n_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Insert& null() {
    sqlite3_bind_null(stmt_, ++n_);
    return *this;
  }
  // Any result other than SQLITE_DONE, such as a constraint failure, ends the process; the reset
  // and the zeroed counter let the next row bind from ?1 again on the same prepared statement.
  void run() {
    if (sqlite3_step(stmt_) != SQLITE_DONE) die(db_, sql_);
    sqlite3_reset(stmt_);
    n_ = 0;
  }

 private:
  sqlite3* db_;
  const char* sql_;
  sqlite3_stmt* stmt_ = nullptr;
  // Count of parameters bound so far in the current row.
  int n_ = 0;
};

// A small deterministic generator, so two runs give the same file.
struct Rng {
  // Fixed start state, so the sequence of draws is the same on each run.
  uint64_t s = 0x9E3779B97F4A7C15ull;
  // One xorshift step: three shift-and-xor mixes of the state, returned as the draw.
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Draw in [0, n) by modulo; n must be positive.
  int64_t below(int64_t n) { return static_cast<int64_t>(next() % static_cast<uint64_t>(n)); }
  template <size_t N>
  const char* pick(const char* const (&a)[N]) {
    return a[below(N)];
  }
};

const char* const kFirst[] = {"Aziz",   "Dilshod", "Jasur",  "Malika", "Nodira", "Sardor",
                              "Bekzod", "Gulnora", "Otabek", "Shahlo", "Rustam", "Zarina"};
const char* const kLast[] = {"Karimov",   "Toshmatova", "Yusupov",  "Rahimova", "Abdullayev",
                             "Ergasheva", "Mirzayev",   "Qodirova", "Saidov",   "Nazarova"};
const char* const kCompanyWords[] = {"Toshkent",  "Reklama",    "Poligraf", "Servis",
                                     "Invest",    "Qurilish",   "Savdo",    "Media",
                                     "Dizayn",    "Logistika",  "Agro",     "Texnopark",
                                     "Marketing", "Ipak Yo'li", "Samarqand"};
const char* const kForms[] = {"MChJ", "XK", "AJ", "QK"};
// Ten entries; the history and sync-queue loops index it with k % 10, so that count is relied on.
const char* const kCurrentStatuses[] = {"To'lov kutilmoqda",
                                        "Yangi",
                                        "Dizaynerga yuborildi",
                                        "Dizayn jarayonida",
                                        "Qayta ishlashga qaytarildi",
                                        "Tasdiqlash kutilmoqda",
                                        "pechatga_otkazildi",
                                        "PECHATGA_OTKAZILDI",
                                        "pechatda",
                                        "Ishlab chiqarishda"};
const char* const kPaymentMethods[] = {"Naqd", "Click", "Plastik", "Perechisleniya"};
// Three of five entries are "naqd", so orders get that term for ids 0, 1 and 2 mod 5.
const char* const kOrderTerms[] = {"naqd", "naqd", "naqd", "nasiya", "perechisleniya"};
const char* const kRoles[] = {"dizayner", "pechatchi", "kassir", "menejer", "designer"};
const char* const kUnits[] = {"dona", "kv.m", "metr", "list"};
const char* const kAuditActions[] = {"YANGI MIJOZ",
                                     "YANGI BUYURTMA (POS)",
                                     "YANGI BUYURTMA (KORPORATIV)",
                                     "STATUS O'ZGARDI",
                                     "TO'LOV QILINDI",
                                     "MIJOZ YANGILANDI",
                                     "KASSA"};
const char* const kReasons[] = {"Ijara to'lovi",      "Bo'yoq va plyonka xaridi",
                                "Elektr energiyasi",  "Internet va aloqa",
                                "Transport xarajati", "Kassaga qo'shimcha tushum"};

// A company's name, quoted the way the shop writes it: 40-60 characters.
std::string company_name(Rng& r, int64_t n) {
  // Words are joined by spaces until the quoted part reaches 34 characters; then the number n % 97
  // closes the quote and a form follows, e.g. n = 200 gives ... 6" and a form.
  std::string name = "\"";
  while (name.size() < 34) {
    if (name.size() > 1) name += ' ';
    name += r.pick(kCompanyWords);
  }
  name += " " + std::to_string(n % 97) + "\" ";
  name += r.pick(kForms);
  // Long last words can push past 60 characters, so the tail is cut there.
  if (name.size() > 60) name.resize(60);
  return name;
}

std::string person_name(Rng& r) { return std::string(r.pick(kFirst)) + " " + r.pick(kLast); }

// Derived from n alone; e.g. n = 900000 gives "+998 90 000 90 42" (900000 % 89 = 32, plus 10).
std::string phone(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "+998 9%d %03d %02d %02d", static_cast<int>(n % 10),
                static_cast<int>(n / 10 % 1000), static_cast<int>(n / 10000 % 100),
                static_cast<int>(n % 89 + 10));
  return buf;
}

// SQLite's own text form of a time, seconds since the epoch (UTC).
std::string stamp(int64_t t) {
  // gmtime_r reads the seconds as UTC, matching the "YYYY-MM-DD HH:MM:SS" form SQLite writes.
  std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The date part of stamp, "YYYY-MM-DD".
std::string day(int64_t t) { return stamp(t).substr(0, 10); }

// A sum as the shop meets them: most in the thousands to millions, one in
// twenty nine digits.
int64_t amount(Rng& r) {
  // One draw in twenty gives 100,000,000 to 999,999,998; the rest give whole thousands from 5,000
  // to 5,004,000.
  if (r.below(20) == 0) return 100'000'000 + r.below(899'999'999);
  return (r.below(5'000) + 5) * 1'000;
}

// First column of every row the query returns, in the query's order; a bad query ends the process.
std::vector<int64_t> ids_of(sqlite3* db, const char* sql) {
  std::vector<int64_t> ids;
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) die(db, sql);
  while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(s, 0));
  sqlite3_finalize(s);
  return ids;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.sqlite [SCALE]\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  // atof gives 0 for text it cannot read, which the check below turns away.
  const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
  // Written as !(scale > 0) so a NaN scale is refused too, not only zero and negatives.
  if (!(scale > 0)) {
    std::fprintf(stderr, "scale_gen: SCALE must be positive\n");
    return 2;
  }
  // Scaled row count, never below 1; e.g. scale 0.01 turns 250,000 orders into 2,500 and 30 staff
  // into 0.3, rounded to 0, then raised to 1.
  auto n = [&](int64_t full) {
    return std::max<int64_t>(1, static_cast<int64_t>(std::llround(full * scale)));
  };
  auto started = std::chrono::steady_clock::now();

  std::error_code ignored;
  // Leftover database, journal, WAL and shared-memory files are deleted so the schema is built
  // into an empty file; the error_code overload keeps a missing file from throwing.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(out.string() + suffix, ignored);
  auto conn = open_and_prepare(out);
  if (!conn) {
    std::fprintf(stderr, "scale_gen: %s\n", conn.error().c_str());
    return 1;
  }
  sqlite3* db = conn->raw();
  // No journal and no syncing: a crash leaves a broken file, but the next run deletes it before
  // starting.
  exec(db, "PRAGMA journal_mode = OFF");
  exec(db, "PRAGMA synchronous = OFF");
  // A negative cache_size is in KiB, so this asks for 256 MiB of page cache.
  exec(db, "PRAGMA cache_size = -262144");
  // Every insert below runs in this one transaction, committed once at the end.
  exec(db, "BEGIN");

  Rng r;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  // Five years of seconds, 157,680,000; when(i, count) puts row i at start + span * i / count plus
  // up to ten minutes of jitter, e.g. the middle row lands two and a half years back.
  const int64_t span = kYears * 365 * 86'400;
  const int64_t start = now - span;
  // The i-th of `count` rows spread evenly over the five years, oldest first.
  auto when = [&](int64_t i, int64_t count) { return start + span * i / count + r.below(600); };

  const int64_t customers = n(kCustomers), services = n(kServices), materials = n(kMaterials);
  // Unfinished orders and debts are capped at the order count so small scales cannot ask for more
  // of them than there are orders.
  const int64_t orders = n(kOrders), items = n(kItems),
                unfinished = std::min(orders, n(kUnfinished));
  const int64_t payments = n(kPayments), debts = std::min(orders, n(kDebts));
  const int64_t cash = n(kCashEntries), audit = n(kAudit), history = n(kHistory);
  const int64_t sync = n(kSyncQueue), stock_moves = n(kStockMoves);
  // At least two users, so some_staff always has an id past the first to choose from.
  const int64_t staff = std::max<int64_t>(2, n(kStaff));

  // Staff: the seeded administrator and the rest, sharing its stored hash.
  {
    // Stays empty when no admin row is found.
    std::string hash;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT password_hash FROM users WHERE username = 'admin'", -1, &s,
                       nullptr);
    if (sqlite3_step(s) == SQLITE_ROW)
      hash = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    Insert ins(db,
               "INSERT INTO users (username, password_hash, role, base_salary, telegram_id) "
               "VALUES (?1, ?2, ?3, ?4, ?5)");
    // Starts at 1 because the seeded administrator counts as the first of staff.
    for (int64_t i = 1; i < staff; ++i)
      ins.t("xodim" + std::to_string(i))
          .t(hash)
          .t(kRoles[i % std::size(kRoles)])
          .i((r.below(60) + 30) * 100'000)
          .t(std::to_string(100'000'000 + i))
          .run();
  }

  // The seed's ids are not always dense (an ignored insert takes one).
  const std::vector<int64_t> user_ids = ids_of(db, "SELECT id FROM users ORDER BY id");
  // Any user id, the first included.
  auto some_user = [&] {
    return user_ids[static_cast<size_t>(r.below(static_cast<int64_t>(user_ids.size())))];
  };
  // Any user id but the lowest, by drawing from indexes 1 to size - 1.
  auto some_staff = [&] {
    return user_ids[1 + static_cast<size_t>(r.below(static_cast<int64_t>(user_ids.size()) - 1))];
  };

  {
    Insert ins(db, "INSERT INTO customers (name, phone, address, notes) VALUES (?1, ?2, ?3, ?4)");
    for (int64_t i = 0; i < customers; ++i) {
      // Two customers in three are companies, the rest people.
      bool company = i % 3 != 0;
      // Phones come from 900000 + 7i, a different number for each customer.
      ins.t(company ? company_name(r, i) : person_name(r)).t(phone(900'000 + i * 7));
      // Every fourth customer has no address and every fifth has a note.
      if (i % 4 == 0)
        ins.null();
      else
        ins.t("Toshkent sh., Chilonzor tumani, " + std::to_string(i % 40 + 1) + "-kvartal");
      if (i % 5 == 0)
        ins.t("Doimiy mijoz, chegirma 5%");
      else
        ins.null();
      ins.run();
    }
  }

  std::vector<int64_t> service_ids;
  {
    Insert ins(db, "INSERT INTO services (name, price) VALUES (?1, ?2)");
    // Numbering starts at 12, so services - 12 rows are added and none when the scaled count is 12
    // or less.
    for (int64_t i = 12; i < services; ++i)
      ins.t("Xizmat " + std::to_string(i) + " (banner, oracal, pechat)").i(amount(r) / 10).run();
    // Read back after the inserts, so the list holds every service row, seeded or new, for items
    // to draw from.
    service_ids = ids_of(db, "SELECT id FROM services ORDER BY id");
    Insert mat(db, "INSERT INTO materials (name, unit) VALUES (?1, ?2)");
    for (int64_t i = 0; i < materials; ++i)
      mat.t("Material " + std::to_string(i) + " (plyonka / qog'oz)").t(kUnits[i % 4]).run();
    Insert bom(db,
               "INSERT INTO bill_of_materials (service_id, material_id, quantity) VALUES (?1, ?2, "
               "?3)");
    for (int64_t s : service_ids)
      if (s != 0)
        for (int k = 0; k < 2; ++k) bom.i(s).i(1 + (s * 7 + k * 13) % materials).d(0.5 + k).run();
    Insert inv(db,
               "INSERT INTO inventory_transactions (material_id, quantity, type, related_order_id, "
               "created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (int64_t i = 0; i < stock_moves; ++i) {
      // One move in four is incoming with no order; the rest point at a random order id in
      // 1..orders.
      bool in = i % 4 == 0;
      inv.i(1 + i % materials).d(static_cast<double>(r.below(500) + 1)).t(in ? "kirim" : "chiqim");
      if (in)
        inv.null();
      else
        inv.i(1 + r.below(orders));
      inv.t(stamp(when(i, stock_moves))).run();
    }
  }

  // Orders, oldest first; the newest `unfinished` are still in work, the
  // rest finished: mostly at the desks, a few by earlier versions.
  std::vector<int64_t> totals(static_cast<size_t>(orders + 1));
  // Both vectors are indexed by order id, 1..orders, with slot 0 unused; later tables read each
  // order's total and creation time from them.
  std::vector<int64_t> times(static_cast<size_t>(orders + 1));
  {
    Insert ins(db,
               "INSERT INTO orders (customer_id, total_amount, paid_amount, debt_amount, status, "
               "designer_id, printer_id, deadline, task_description, created_at, discount_amount, "
               "discount_type, is_archived, currency, payment_type, debt_deadline, debt_status) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, 0, ?13, ?14, ?15, ?16)");
    // Every debts row's order: spaced through the orders.
    const int64_t debt_every = std::max<int64_t>(1, orders / debts);
    for (int64_t id = 1; id <= orders; ++id) {
      int64_t t = when(id - 1, orders);
      times[id] = t;
      int64_t total = amount(r);
      totals[id] = total;
      // debt_every is orders / debts by integer division, 5 at full size, so orders 5, 10, ...
      // 215,000 carry debt, 43,000 of them, each owing a third of its total plus one.
      bool in_debt = (id % debt_every == 0) && (id / debt_every) <= debts;
      int64_t debt = in_debt ? total / 3 + 1 : 0;
      const char* status;
      // The newest unfinished orders take a status by id % 10; of the others, ids 0 and 1 mod 40
      // get two other finished spellings and the rest "Yakunlangan".
      if (id > orders - unfinished)
        status = kCurrentStatuses[id % std::size(kCurrentStatuses)];
      else if (id % 40 == 0)
        status = "Yakunlandi";
      else if (id % 40 == 1)
        status = "Tugatildi";
      else
        status = "Yakunlangan";
      ins.i(1 + r.below(customers)).i(total).i(total - debt).i(debt).t(status);
      // A designer on every third order and a printer on every fourth, drawn from staff only.
      if (id % 3 == 0)
        ins.i(some_staff());
      else
        ins.null();
      if (id % 4 == 0)
        ins.i(some_staff());
      else
        ins.null();
      // Deadline is the day three days after creation.
      ins.t(day(t + 3 * 86'400));
      ins.t("Banner 3x6 m, maket mijozdan; rangi CMYK, ko'cha uchun laminatsiya bilan");
      ins.t(stamp(t));
      // Every tenth order has a fixed 5,000 discount of type "summa"; the rest have 0 and no type.
      ins.i(id % 10 == 0 ? 5'000 : 0);
      if (id % 10 == 0)
        ins.t("summa");
      else
        ins.null();
      ins.t("UZS").t(kOrderTerms[id % std::size(kOrderTerms)]);
      // Debt orders get a deadline 30 days on and "faol"; others get no deadline and "yopilgan".
      if (in_debt)
        ins.t(day(t + 30 * 86'400)).t("faol");
      else
        ins.null().t("yopilgan");
      ins.run();
    }
    // Each debt copies customer, amount, deadline and time from its order row, so debts always
    // agree with the orders just written.
    Insert debt(
        db,
        "INSERT INTO debts (order_id, customer_id, amount, deadline, created_at, status, "
        "notes) SELECT id, customer_id, debt_amount, debt_deadline, created_at, ?1, ?2 FROM "
        "orders WHERE id = ?3");
    // Walks the same ids the in_debt test chose, debt_every apart, stopping after debts rows;
    // every sixth is closed and every third has a note.
    for (int64_t id = debt_every, k = 0; id <= orders && k < debts; id += debt_every, ++k)
      debt.t(k % 6 == 0 ? "yopilgan" : "faol")
          .t(k % 3 == 0 ? "Oy oxirigacha to'lashga va'da berdi" : "")
          .i(id)
          .run();
  }

  {
    Insert ins(db,
               "INSERT INTO order_items (order_id, service_id, quantity, price, unit, custom_name) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (int64_t k = 0; k < items; ++k) {
      // Items go to orders in id order, k * orders / items spreading them evenly: 2.36 per order
      // at full size, so each order gets 2 or 3.
      int64_t order = 1 + k * orders / items;
      int64_t service =
          service_ids[static_cast<size_t>(r.below(static_cast<int64_t>(service_ids.size())))];
      // Quantity is 1 to 20 and the price a third of the order's total.
      ins.i(order).i(service).d(static_cast<double>(r.below(20) + 1)).i(totals[order] / 3);
      ins.t(kUnits[k % 4]);
      if (service == 0)
        ins.t("Maxsus buyurtma: stend 120x80, oyna ostida");
      else
        ins.null();
      ins.run();
    }
  }

  {
    Insert ins(db,
               "INSERT INTO payments (order_id, amount, payment_type, created_at) VALUES (?1, ?2, "
               "?3, ?4)");
    for (int64_t k = 0; k < payments; ++k) {
      // Spread the same way, about 1.2 payments per order, each half the order's total and an hour
      // after it was made.
      int64_t order = 1 + k * orders / payments;
      ins.i(order).i(totals[order] / 2).t(r.pick(kPaymentMethods)).t(stamp(times[order] + 3'600));
      ins.run();
    }
  }

  {
    Insert ins(db,
               "INSERT INTO status_history (order_id, status, reason_for_rework, created_at) "
               "VALUES (?1, ?2, ?3, ?4)");
    for (int64_t k = 0; k < history; ++k) {
      // About three history rows per order at full size; every fiftieth row is a rework with a
      // reason.
      int64_t order = 1 + k * orders / history;
      bool rework = k % 50 == 0;
      ins.i(order).t(rework ? "Qayta ishlashga qaytarildi" : kCurrentStatuses[k % 10]);
      if (rework)
        ins.t("Mijoz rangni o'zgartirishni so'radi");
      else
        ins.null();
      // Two to four hours after the order's creation, cycling by k % 3.
      ins.t(stamp(times[order] + 7'200 + k % 3 * 3'600)).run();
    }
  }

  {
    Insert ins(db,
               "INSERT INTO expenses (amount, reason, created_at, type, user_id) VALUES (?1, ?2, "
               "?3, ?4, ?5)");
    for (int64_t k = 0; k < cash; ++k) {
      // One cash entry in five is incoming, the rest outgoing, spread evenly over the five years.
      bool in = k % 5 == 0;
      ins.i(amount(r)).t(kReasons[k % std::size(kReasons)]).t(stamp(when(k, cash)));
      ins.t(in ? "kirim" : "chiqim").i(some_user()).run();
    }
    Insert pay(db,
               "INSERT INTO employee_payments (user_id, amount, payment_type, description, "
               "created_at) VALUES (?1, ?2, ?3, ?4, ?5)");
    const int64_t months = kYears * 12;
    // Skips the lowest user id, as some_staff does, and pays each other user once a month for 60
    // months; every third month is an advance.
    for (size_t u = 1; u < user_ids.size(); ++u)
      for (int64_t m = 0; m < months; ++m)
        pay.i(user_ids[u])
            .i((r.below(60) + 30) * 100'000)
            .t(m % 3 == 0 ? "avans" : "oylik")
            .t("Oylik maosh, " + std::to_string(m % 12 + 1) + "-oy")
            .t(stamp(start + span * m / months))
            .run();
  }

  {
    Insert ins(db,
               "INSERT INTO audit_logs (user_id, action, details, created_at) VALUES (?1, ?2, ?3, "
               "?4)");
    for (int64_t k = 0; k < audit; ++k) {
      // About 4.8 audit rows per order at full size; each names its order and that order's total
      // in the details.
      int64_t order = 1 + k * orders / audit;
      ins.i(some_user()).t(kAuditActions[k % std::size(kAuditActions)]);
      ins.t("Buyurtma #" + std::to_string(order) + ": summa " + std::to_string(totals[order]) +
            " so'm, holat yangilandi; mijoz bilan kelishildi, maket tasdiqlandi, to'lov "
            "naqd pulda qabul qilindi va kassaga kiritildi (operator smenasi)");
      ins.t(stamp(when(k, audit))).run();
    }
  }

  {
    Insert ins(db, "INSERT INTO sync_queue (action, payload, created_at) VALUES (?1, ?2, ?3)");
    for (int64_t k = 0; k < sync; ++k) {
      // About two queued status updates per order at full size, the payload built as JSON text
      // around the order id.
      int64_t order = 1 + k * orders / sync;
      ins.t("UPDATE_STATUS");
      ins.t("{\"orderId\":" + std::to_string(order) + ",\"status\":\"" + kCurrentStatuses[k % 10] +
            "\",\"note\":\"Holat o'zgarishi navbatda: server javob bermadi, qayta "
            "yuboriladi; ulanish tiklanganda navbat boshidan\"}");
      ins.t(stamp(when(k, sync))).run();
    }
  }

  {
    Insert ins(db, "INSERT INTO devices (device_id, user_agent, last_seen) VALUES (?1, ?2, ?3)");
    // Twelve devices, last seen one day apart going back from now.
    for (int k = 0; k < 12; ++k)
      ins.t("device-" + std::to_string(k))
          .t("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15")
          .t(stamp(now - k * 86'400))
          .run();
  }

  // No ANALYZE: a shop's file has no statistics, so plans stay as they run there.
  exec(db, "COMMIT");
  // Wall time from argument parsing to commit, printed with the row count of orders and the file
  // size in MiB.
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::error_code ec;
  // The error_code form keeps a failed size lookup from throwing; the report is printed
  // regardless.
  auto bytes = std::filesystem::file_size(out, ec);
  std::printf("%s: scale %.3g, %lld orders, %.1f MiB in %.1f s\n", out.c_str(), scale,
              static_cast<long long>(orders), static_cast<double>(bytes) / (1 << 20), secs);
  return 0;
}
