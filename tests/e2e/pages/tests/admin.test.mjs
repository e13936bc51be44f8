// The administration screens and the calculator in Chromium against the real
// executable: one browser, one walk through staff, reports, audit, devices,
// settings and the calculator on a database seeded through the command service.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { isAbsolute, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { adminPassword, launchChromium, sleep, startApp, startSyncServiceA, startXvfb } from "../lib/harness.mjs";

const artifacts = process.env.E2E_ARTIFACTS ?? join(import.meta.dirname, "..", "artifacts");
const PAYMENTS_REFUSAL = "Bu xodimni o'chirib bo'lmaydi, chunki unda to'lovlar tarixi mavjud!";

let xvfb;
let app;
let sync;
let browser;
let page;
/** Every command the admin's page sent, in order, with its payload. */
const sentByPage = [];

before(async () => {
  xvfb = await startXvfb();
  sync = await startSyncServiceA();
  app = await startApp(xvfb.display);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await sync?.stop();
  await xvfb?.stop();
});

const databasePath = () => join(app.dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite");

/** Runs SQL on a database file through Python's sqlite3 (the shell's own copy of SQLite is not a CLI). */
function sql(file, statement, params = []) {
  const script = `
import json, sqlite3, sys
con = sqlite3.connect(sys.argv[1], timeout=10)
rows = con.execute(sys.argv[2], json.loads(sys.argv[3])).fetchall()
con.commit()
print(json.dumps(rows))`;
  return JSON.parse(execFileSync("python3", ["-c", script, file, statement, JSON.stringify(params)], { encoding: "utf8" }));
}

async function rpcOk(command, payload) {
  const reply = await app.rpc(command, payload);
  assert.equal(reply.success, true, `${command}: ${JSON.stringify(reply)}`);
  return reply.data;
}

async function newPage() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const p = await context.newPage();
  await p.goto(app.origin + "/");
  return p;
}

async function signIn(p, username, password) {
  await p.getByPlaceholder("Loginni kiriting").fill(username);
  await p.getByPlaceholder("••••••••").fill(password);
  await p.locator('button[type="submit"]').click();
  await p.getByText("Chiqish").waitFor();
}

async function openTab(label) {
  if (label === "Sozlamalar") await page.getByRole("button", { name: "Sozlamalar" }).click();
  else await page.locator("nav [data-tab]", { hasText: label }).first().click();
}

async function shoot(name) {
  mkdirSync(artifacts, { recursive: true });
  for (const theme of ["light", "dark"]) {
    const dark = await page.evaluate(() => document.documentElement.classList.contains("dark"));
    if (dark !== (theme === "dark")) await page.getByTestId("theme-switch").click();
    await sleep(350); // the body fades between themes
    await page.screenshot({ path: join(artifacts, `admin-${name}-${theme}.png`), fullPage: true });
  }
  await page.getByTestId("theme-switch").click(); // back to light
}

/** A row of a windowed table, scrolling its box down until the row is drawn. */
async function windowedRow(table, text) {
  const row = table.locator("tbody tr", { hasText: text }).first();
  const box = table.locator("xpath=..");
  for (let i = 0; i < 200 && (await row.count()) === 0; i++) {
    await box.evaluate((el) => el.scrollBy(0, el.clientHeight / 2));
    await sleep(30);
  }
  return row;
}

const staffRow = (name) => page.locator("tr[data-testid=staff-row]", { hasText: name });
const uz = (n) => page.evaluate((v) => v.toLocaleString("uz-UZ"), n);

let orderId;
let oldOrderId;
let recentOldOrderId;

describe("administration screens", () => {
  // A day of business through the command service, and the admin signed in.
  before(async () => {
    const customer = await rpcOk("create_customer", { name: "Alfa Reklama", phone: "+998901112233" });
    orderId = await rpcOk("create_order", {
      customerId: customer,
      items: [{ service_id: 1, quantity: 2, price: 150000, unit: "dona" }],
    });
    await rpcOk("add_payment", { orderId, amount: 100000, paymentType: "Naqd" });
    await rpcOk("add_payment", { orderId, amount: 50000, paymentType: "Click" });
    await rpcOk("create_expense", { amount: 20000, reason: "Qog'oz qoldig'i sotildi", type: "kirim", userId: 1 });
    await rpcOk("create_expense", { amount: 70000, reason: "Bo'yoq xaridi", type: "chiqim", userId: 1 });

    // Two finished orders, made old by hand: 200 days (archived at 180) and 100 days (kept).
    oldOrderId = await rpcOk("create_order", { customerId: customer, items: [] });
    recentOldOrderId = await rpcOk("create_order", { customerId: customer, items: [] });
    sql(databasePath(), "UPDATE orders SET status = 'Yakunlandi', created_at = datetime('now', '-200 days') WHERE id = ?", [oldOrderId]);
    sql(databasePath(), "UPDATE orders SET status = 'Yakunlandi', created_at = datetime('now', '-100 days') WHERE id = ?", [recentOldOrderId]);

    await rpcOk("register_device", { device_id: "ikkinchi-kompyuter", user_agent: "Mozilla/5.0 (Windows NT 10.0) ikkinchi" });

    page = await newPage();
    page.on("request", (request) => {
      if (!request.url().endsWith("/api/rpc")) return;
      const body = JSON.parse(request.postData() ?? "{}");
      sentByPage.push({ command: body.command, payload: body.payload });
    });
    await signIn(page, "admin", adminPassword);
  });

  it("staff: the suggestions Admin, Dizayner and Pechatchi store the roles the screens compare, whose menus those accounts then get", async () => {
    await openTab("Xodimlar");
    await page.getByText("Xodimlar va Maoshlar").waitFor();
    await staffRow("admin").waitFor();
    const options = await page.locator("#staff-role-suggestions option").evaluateAll((os) => os.map((o) => o.value));
    assert.deepEqual(options.slice(0, 5), ["Menejer", "Pechatchi", "Printer", "Dizayner", "Admin"]);

    const form = page.locator("form");
    const add = async (username, password, role) => {
      await form.locator("label", { hasText: "Login" }).locator("input").fill(username);
      await form.locator("label", { hasText: "Parol" }).locator("input").fill(password);
      await form.locator("label", { hasText: "Lavozimi" }).locator("input").fill(role);
      await form.locator("label", { hasText: "Belgilangan oylik" }).locator("input").fill("3000000");
      await page.getByRole("button", { name: "Qo'shish", exact: true }).click();
      await staffRow(username).waitFor();
    };
    await add("nodira", "birinchi-parol", "Admin");
    await add("jasur_d", "dizayn-parol", "Dizayner");
    await add("karim_p", "pechat-parol", "Pechatchi");

    const stored = sql(databasePath(), "SELECT username, role, telegram_id, base_salary FROM users WHERE username IN ('nodira', 'jasur_d', 'karim_p') ORDER BY id");
    assert.deepEqual(stored, [
      ["nodira", "admin", null, 3000000],
      ["jasur_d", "dizayner", null, 3000000],
      ["karim_p", "pechatchi", null, 3000000],
    ]);
    assert.match(await staffRow("nodira").textContent(), /3,000,000 so'm/);

    for (const [username, password, first, shown, hidden] of [
      ["nodira", "birinchi-parol", "Yangi Buyurtma", ["Xodimlar", "Jurnal", "Kompyuterlar"], []],
      ["jasur_d", "dizayn-parol", "Dizaynerlar Doskasi", ["Kalkulyator", "Dizaynerlar", "Mijozlar"], ["Xodimlar", "Diller"]],
      ["karim_p", "pechat-parol", "Yangi Buyurtma", ["Diller", "Kassa"], ["Xodimlar", "Jurnal"]],
    ]) {
      const other = await newPage();
      await signIn(other, username, password);
      await other.getByText(first).first().waitFor();
      const menu = await other.locator("nav [data-tab]").allTextContents();
      for (const label of shown) assert.equal(menu.includes(label), true, `${username} sees ${label}`);
      for (const label of hidden) assert.equal(menu.includes(label), false, `${username} does not see ${label}`);
      await other.context().close();
    }
    // The new designer is offered at the desks' designer choice.
    await openTab("Buyurtmalar (POS)");
    const designers = page.getByLabel("Dizaynerga biriktirish (ixtiyoriy)");
    await designers.locator("option", { hasText: "jasur_d" }).waitFor({ state: "attached" });
    assert.equal(await designers.locator("option", { hasText: "nodira" }).count(), 0);
    await openTab("Xodimlar");
    await staffRow("nodira").waitFor();
  });

  it("staff: an edit without a password keeps the old one", async () => {
    await staffRow("nodira").getByLabel("Tahrirlash").click();
    await page.getByText("Xodim ma'lumotlarini tahrirlash").waitFor();
    const form = page.locator("form");
    await form.locator("label", { hasText: "Telegram ID" }).locator("input").fill("7001002");
    await page.getByRole("button", { name: "Saqlash", exact: true }).click();
    await page.getByText("Yangi xodim qo'shish").waitFor();

    const update = sentByPage.findLast((s) => s.command === "update_user");
    assert.equal(update.payload.passwordHash, "");
    const login = await app.rpc("login_user", { username: "nodira", passwordHash: "birinchi-parol" });
    assert.equal(login.success, true, JSON.stringify(login));
    assert.equal(login.data.telegram_id, "7001002");
  });

  it("staff: a payment of 0 cannot be sent; 500000 with an empty note goes as '' and shows in the history", async () => {
    await staffRow("nodira").getByText("To'lov").click();
    const dialog = page.getByRole("dialog");
    await dialog.getByText("nodira ga to'lov qilish").waitFor();
    const send = dialog.getByRole("button", { name: /To'lovni tasdiqlash/ });
    assert.equal(await send.isDisabled(), true);
    await dialog.getByPlaceholder("0").fill("0");
    assert.equal(await send.isDisabled(), true);
    await dialog.getByPlaceholder("0").fill("500000");
    await dialog.locator("select").selectOption("Oylik");
    await send.click();
    await dialog.waitFor({ state: "detached" });

    const payment = sentByPage.findLast((s) => s.command === "add_employee_payment");
    assert.deepEqual(payment.payload, { userId: payment.payload.userId, amount: 500000, paymentType: "Oylik", description: "" });

    await staffRow("nodira").getByText("Tarix").click();
    const history = page.getByRole("dialog");
    await history.getByText("nodira to'lovlar tarixi").waitFor();
    const row = history.getByTestId("payment-row");
    await row.waitFor();
    assert.match(await row.textContent(), /Oylik.*500,000 so'm/);

    // Behind the dialog the page's parts are blurred; the dialog and its overlay are not.
    const looks = () =>
      page.evaluate(() => {
        const dialog = document.querySelector("[role=dialog]");
        const sharp = [];
        for (let e = dialog; e; e = e.parentElement) sharp.push(getComputedStyle(e).filter === "none");
        return {
          page: [...document.querySelectorAll("[data-page]")].map((e) => `${e.tagName} ${getComputedStyle(e).filter}`),
          dialogSharp: dialog ? sharp.every(Boolean) : null,
          overlayFilter: dialog ? getComputedStyle(dialog.parentElement).backdropFilter : null,
        };
      });
    // The blur follows the panel's first frame.
    await page.waitForFunction(() => getComputedStyle(document.querySelector("main[data-page]")).filter !== "none");
    assert.deepEqual(await looks(), {
      page: ["ASIDE blur(8px)", "HEADER blur(8px)", "MAIN blur(8px)"],
      dialogSharp: true,
      overlayFilter: "none",
    });
    await history.getByLabel("Yopish").click();
    await history.waitFor({ state: "detached" });
    assert.deepEqual(await looks(), { page: ["ASIDE none", "HEADER none", "MAIN none"], dialogSharp: null, overlayFilter: null });
  });

  it("staff: deleting a user with payments shows the refusal and keeps the dialog", async () => {
    await staffRow("nodira").getByLabel("O'chirish").click();
    const confirm = page.getByRole("dialog");
    await confirm.getByText("Haqiqatan ham bu xodimni o'chirmoqchimisiz?").waitFor();
    await confirm.getByRole("button", { name: "O'chirish" }).click();

    const box = page.getByRole("alertdialog");
    await box.waitFor();
    assert.equal(await box.locator("h3").textContent(), "Xatolik");
    assert.equal(await box.locator("p").textContent(), `Xato: Error: ${PAYMENTS_REFUSAL}`);
    await box.getByText("Yaxshi").click(); // clickable: the box is above the confirmation
    await box.waitFor({ state: "detached" });
    assert.equal(await confirm.isVisible(), true);
    await confirm.getByText("Bekor qilish").click();
    await confirm.waitFor({ state: "detached" });
    await staffRow("nodira").waitFor();
  });

  it("staff: markup, emoji and 10,000 characters are shown as text", async () => {
    const name = `<img src=x onerror="window.__injected=1">🎉${"ж".repeat(10000)}`;
    const form = page.locator("form");
    await form.locator("label", { hasText: "Login" }).locator("input").fill(name);
    await form.locator("label", { hasText: "Parol" }).locator("input").fill("x");
    await form.locator("label", { hasText: "Lavozimi" }).locator("input").fill("<b>Reschik</b> 🛠");
    await form.locator("label", { hasText: "Belgilangan oylik" }).locator("input").fill("1");
    await page.getByRole("button", { name: "Qo'shish", exact: true }).click();
    const row = staffRow("🎉");
    await row.waitFor();
    assert.equal(await page.evaluate(() => window.__injected), undefined);
    assert.equal(await row.locator("td").nth(2).textContent(), "<b>Reschik</b> 🛠");
    // The long name wraps inside the page instead of widening it.
    const overflow = await page.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
    assert.ok(overflow <= 0, `page wider than the window by ${overflow}px`);
    await shoot("staff");
  });

  it("reports: shows the seeded figures, and expenses and debtors when get_payments_summary fails", async () => {
    await page.route("**/api/rpc", async (route) => {
      const body = JSON.parse(route.request().postData() ?? "{}");
      if (body.command !== "get_payments_summary") return route.continue();
      return route.fulfill({ status: 200, contentType: "application/json", body: JSON.stringify({ success: false, error: "sinov: xulosa yo'q" }) });
    });
    await openTab("Hisobotlar");
    await page.getByText("Kassa Hisobotlari").waitFor();
    await page.getByTestId("panel-debtors").getByText("Alfa Reklama").waitFor();

    // Income: payments 150000 + kirim 20000; expenses: chiqim 70000 + the salary 500000.
    const report = await rpcOk("get_financial_report");
    assert.deepEqual(report, { total_income: 170000, total_expenses: 570000, net_profit: -400000 });
    assert.equal(await page.getByTestId("card-income-value").textContent(), await uz(170000));
    assert.equal(await page.getByTestId("card-expenses-value").textContent(), await uz(570000));
    assert.equal(await page.getByTestId("card-net-value").textContent(), await uz(-400000));

    assert.equal(await page.getByTestId("panel-income").getByText("Ma'lumot yo'q").count(), 1);
    const expenses = page.getByTestId("panel-expenses");
    await expenses.getByText("Bo'yoq xaridi").waitFor();
    assert.equal(await expenses.getByText("+20,000").count(), 1);
    assert.equal(await expenses.getByText("-500,000").count(), 1);
    const debtor = page.getByTestId("panel-debtors").locator("tr", { hasText: "Alfa Reklama" });
    assert.match(await debtor.textContent(), new RegExp(`#${orderId}.*300,000.*150,000 so'm`));

    await page.unroute("**/api/rpc");
    await page.getByRole("button", { name: /Yangilash/ }).click();
    const income = page.getByTestId("panel-income");
    await income.getByText("Naqd").waitFor();
    assert.match(await income.textContent(), new RegExp(`Click${await uz(50000)}`));
    await shoot("reports");
  });

  it("audit: lists the actions just taken with their user names", async () => {
    await openTab("Jurnal");
    const table = page.getByRole("table", { name: "Audit Jurnali" });
    await table.locator("tr", { hasText: "YANGI XODIM" }).first().waitFor();
    const updated = await windowedRow(table, "Xodim ma'lumotlari yangilandi: nodira");
    assert.match(await updated.textContent(), /TizimXODIM YANGILANDI/);
    const added = await windowedRow(table, "Xodim qo'shildi: nodira");
    assert.match(await added.textContent(), /TizimYANGI XODIM/);
    // The one writer that records its user: the cash-book entry, named by the user's name.
    const expense = await windowedRow(table, "Bo'yoq xaridi");
    assert.match(await expense.textContent(), /adminYANGI XARAJAT\/KIRIM/);

    const refresh = page.getByRole("button", { name: /Yangilash/ });
    assert.equal(await refresh.isDisabled(), false);
    await table.locator("xpath=..").evaluate((el) => el.scrollTo(0, 0));
    await shoot("audit");
  });

  it("devices: lists this installation and deletes a second one after the confirmation", async () => {
    const ours = await page.evaluate(() => localStorage.getItem("device_id"));
    await openTab("Kompyuterlar");
    await page.getByText("Dastur O'rnatilgan Kompyuterlar").waitFor();
    const cards = page.getByTestId("device-card");
    await cards.filter({ hasText: "ikkinchi-kompyuter" }).waitFor();
    assert.equal(await cards.filter({ hasText: ours }).count(), 1);
    assert.equal(await page.getByTestId("device-count").textContent(), String(await cards.count()));
    await shoot("devices");

    const asked = [];
    page.once("dialog", async (dialog) => {
      asked.push([dialog.type(), dialog.message()]);
      await dialog.accept();
    });
    await cards.filter({ hasText: "ikkinchi-kompyuter" }).getByRole("button", { name: /O'chirish/ }).click();
    await cards.filter({ hasText: "ikkinchi-kompyuter" }).waitFor({ state: "detached" });
    assert.deepEqual(asked, [["confirm", "Bu kompyuterni o'chirmoqchimisiz?"]]);
    const left = (await rpcOk("get_devices")).map((d) => d.device_id);
    assert.equal(left.includes("ikkinchi-kompyuter"), false);
    assert.equal(left.includes(ours), true);
  });

  it("settings: archiving '6 oydan eskilarini' names 180 days and archives only the order older than that", async () => {
    await openTab("Sozlamalar");
    await page.getByText("Sozlamalar va Zaxira").waitFor();
    await page.locator("label", { hasText: "Muddat" }).locator("select").selectOption({ label: "6 oydan eskilarini" });
    await page.getByRole("button", { name: "Arxivlash" }).click();
    const confirm = page.getByRole("dialog");
    await confirm.getByText("Haqiqatan ham 180 kundan eskirgan va yakunlangan buyurtmalarni arxivlamoqchimisiz?").waitFor();
    await confirm.getByRole("button", { name: "Ha, arxivlash" }).click();
    await confirm.waitFor({ state: "detached" });
    assert.equal(await page.getByTestId("settings-notice").textContent(), "1 ta buyurtma muvaffaqiyatli arxivlandi.");
    const archived = sql(databasePath(), "SELECT id, is_archived FROM orders WHERE id IN (?, ?) ORDER BY id", [oldOrderId, recentOldOrderId]);
    assert.deepEqual(archived, [
      [oldOrderId, 1],
      [recentOldOrderId, 0],
    ]);
  });

  it("settings: a backup reports the absolute path it wrote, and that file is a valid copy of the database", async () => {
    await page.getByRole("button", { name: "Zaxira nusxa yaratish (Backup)" }).click();
    const notice = page.getByTestId("settings-notice");
    await notice.filter({ hasText: "Zaxira nusxasi yaratildi: " }).waitFor();
    const path = (await notice.textContent()).slice("Zaxira nusxasi yaratildi: ".length);
    assert.ok(isAbsolute(path), `absolute path: ${path}`);
    assert.equal(join(path, ".."), join(app.dataHome, "com.pelmor.brovantelsima", "backups"));
    assert.match(path, /kadoreq_backup_\d{8}_\d{6}\.sqlite$/);
    assert.ok(existsSync(path));
    assert.deepEqual(sql(path, "PRAGMA integrity_check"), [["ok"]]);
    const copied = sql(path, "SELECT username FROM users WHERE username = 'nodira'");
    assert.deepEqual(copied, [["nodira"]]);
    await shoot("settings");
  });

  it("calculator: prices business cards from the default list kept in local storage", async () => {
    await openTab("Kalkulyator");
    await page.getByText("Narx Kalkulyatori").waitFor();
    assert.equal(JSON.parse(await page.evaluate(() => localStorage.getItem("calc_services"))).length, 3);
    await page.locator("select").first().selectOption({ label: "Vizitka (Ikki tomonlama) (dona) — 300 so'm" });
    await page.locator("label", { hasText: "Miqdor (dona)" }).locator("input").fill("50");
    await page.getByRole("button", { name: "Hisoblash" }).click();
    assert.equal(await page.getByTestId("calc-total").textContent(), "30,000 so'm");
    await shoot("calculator");
  });
});
