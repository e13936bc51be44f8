// A shop's data after years of work, for the window tests: companies'
// quoted names of 40-60 characters, full phone numbers, nine-digit sums,
// task notes, orders in every status, the staff's own logins and roles as
// the staff screen stores them, open, overdue, closed and hand-made debts,
// the cash book and salary payments. `loadShopData` puts it into a running
// program (startApp's or openWindow's) through its command service; the few
// rows no local command writes (a hand-made debt, dates of earlier years)
// go into the database file directly.

import { execFileSync } from "node:child_process";
import { join } from "node:path";

/** Companies and dealers as they write their names on contracts. */
export const COMPANIES = [
  '"Toshkent Reklama Poligrafiya Markazi" MChJ',
  '"Samarqand Oltin Meros Savdo Uyi va Hamkorlari" MChJ',
  '"Farg\'ona Vodiysi Qurilish Materiallari Savdo" AJ',
  '"O\'zbekiston Temir Yo\'llari Yo\'lovchi Tashish" AJ',
  '"Buxoro Shahar Markaziy Dehqon Bozori Ma\'muriyati" DUK',
];

/** Counter customers: a person's full name, a phone number of the whole form. */
export const PEOPLE = [
  { name: "Muxlisa Abdurahmonova Karimovna", phone: "+998 90 123 45 67" },
  { name: "Jamshid Xolmatov", phone: "+998 (93) 456-78-90" },
  { name: "Dilnoza Yo'ldosheva", phone: "+998971112233" },
];

/** Every customer the fixture writes, companies first; index 0 is the one most lists show on top. */
export const CUSTOMERS = [
  ...COMPANIES.map((name, i) => ({
    name,
    phone: `+998 71 2${i}${i} 45 6${i}`,
    address: "Toshkent sh., Mirzo Ulug'bek tumani, Buyuk Ipak Yo'li ko'chasi 148-uy, 3-qavat",
    notes: "Shartnoma bo'yicha oyning oxirida pul o'tkazadi, hisob-faktura talab qiladi",
  })),
  ...PEOPLE.map((p) => ({ ...p, address: "Chilonzor 9-kvartal 14-uy", notes: "" })),
];

/** Staff as the staff screen stores them: logins of a real shop, roles as typed or as the shell compares them. */
export const STAFF = [
  { username: "ustanovkachi_jamshid", role: "Ustanovkachi", baseSalary: 4_500_000 },
  { username: "kassir_dilnoza", role: "Menejer", baseSalary: 5_200_000 },
  { username: "dizayner_muxlisa_karimova", role: "dizayner", baseSalary: 7_800_000 },
  { username: "pechatchi_sardor", role: "pechatchi", baseSalary: 6_300_000 },
  { username: "tayyorlovchi_abdulaziz", role: "Tayyorlovchi", baseSalary: 0 },
];

export const SERVICES = [
  { name: "Banner bosish laminatsiya bilan (ko'cha uchun)", price: 85_000 },
  { name: "Vizitka dizayni va chop etish ikki tomonlama", price: 350_000 },
  { name: "Orakal kesish va do'kon oynasiga yopishtirish", price: 120_000 },
  { name: "Lightbox yasash va o'rnatish (alyukobond)", price: 2_750_000 },
];

/** Every order status the system writes or compares, in the workflow's order. */
export const STATUSES = [
  "To'lov kutilmoqda",
  "Yangi",
  "Dizaynerga yuborildi",
  "Dizayn jarayonida",
  "Qayta ishlashga qaytarildi",
  "Tasdiqlash kutilmoqda",
  "pechatga_otkazildi",
  "PECHATGA_OTKAZILDI",
  "pechatda",
  "Ishlab chiqarishda",
  "Yakunlangan",
  "Yakunlandi",
  "Tugatildi",
];

/** Task notes as a manager writes them. */
export const TASK_NOTES = [
  "Banner 6x3 m, ko'chaga qaragan tomoni, ertalab 9:00 gacha tayyor bo'lsin; logotip PDF pochtada",
  "Vizitka 1000 dona, ikki tomonlama, matlaminatsiya. Telefon raqamini tekshirib chiqing!",
  "Do'kon oynasiga orakal: \"CHEGIRMA 50%\" yozuvi, qizil rangda, o'rnatish shanba kuni",
];

/** A cart total no shop reaches, for what a screen does with the longest number it may be given. */
export const HUGE_PRICE = 900_000_000_000_000_000;

const PAST = "2020-01-01T00:00:00.000Z";
const FUTURE = "2031-06-30T00:00:00.000Z";

/** The program's database file in the data folder it was started with. */
export function databasePath(dataHome) {
  return join(dataHome, "com.pelmor.brovantelsima", "brovantelsima.sqlite");
}

/** Runs SQL on the program's database while it runs (SQLite's own locking; waits for its turn). */
export function runSql(dataHome, sql) {
  return execFileSync("sqlite3", ["-cmd", ".timeout 10000", databasePath(dataHome)], { input: sql, encoding: "utf8" });
}

/**
 * Loads the shop's data into a running program (`app.ok(command, payload)`,
 * `app.dataHome`). `orders` is how many orders beyond the one of each status
 * (a year's worth by default). Resolves with the ids written:
 * { customers, staff, services, orderOfStatus, manualDebtOrder, hugeOrder }.
 */
export async function loadShopData(app, { orders = 60 } = {}) {
  const customers = [];
  for (const c of CUSTOMERS) customers.push(await app.ok("create_customer", c));
  const staff = {};
  for (const s of STAFF) {
    staff[s.username] = await app.ok("create_user", { username: s.username, passwordHash: "parol2026", role: s.role, baseSalary: s.baseSalary });
  }
  const services = [];
  for (const s of SERVICES) services.push(await app.ok("create_service", s));
  const item = (n, quantity, price) => ({ service_id: services[n % services.length], quantity, price, unit: "dona" });

  // Nine-digit totals on credit: half of them overdue, some paid in part.
  for (let i = 0; i < orders; i++) {
    const company = i % 3 !== 2;
    const id = await app.ok(company ? "create_corporate_order" : "create_order", {
      customerId: customers[i % customers.length],
      items: [item(i, 1 + (i % 4), 123_456_789 + i * 1_000_001), item(i + 1, 25, 85_000)],
      taskDescription: TASK_NOTES[i % TASK_NOTES.length],
      paymentType: "nasiya",
      debtDeadline: i % 2 === 0 ? PAST : FUTURE,
      deadline: FUTURE,
      initialPayment: i % 5 === 0 ? 0 : 10_000_000,
    });
    if (i % 7 === 3) await app.ok("add_payment", { orderId: id, amount: 45_000_000, paymentType: i % 2 ? "Click" : "Plastik" });
  }
  // A debt paid off in two steps: its row stays, closed.
  const settled = await app.ok("create_order", {
    customerId: customers[0],
    items: [item(2, 1, 150_000_000)],
    paymentType: "nasiya",
    debtDeadline: FUTURE,
    initialPayment: 50_000_000,
  });
  await app.ok("add_payment", { orderId: settled, amount: 100_000_000, paymentType: "Perechisleniya" });
  // A dealer's order in dollars.
  await app.ok("create_dealer_order", {
    customerId: customers[1],
    items: [{ custom_name: "Tashqi reklama stendi 3x6 m (metall karkas bilan)", quantity: 4, price: 1_250, unit: "dona" }],
    currency: "USD",
    taskDescription: TASK_NOTES[0],
  });

  // One order in each status, the newest rows, so each desk shows them at its top.
  const orderOfStatus = {};
  const designer = staff.dizayner_muxlisa_karimova;
  const printer = staff.pechatchi_sardor;
  for (const [i, status] of STATUSES.entries()) {
    const id = await app.ok(status === "To'lov kutilmoqda" ? "create_order" : "create_corporate_order", {
      customerId: customers[i % COMPANIES.length],
      items: [item(i, 2, 487_500_000)],
      taskDescription: TASK_NOTES[i % TASK_NOTES.length],
      paymentType: "naqd",
      deadline: FUTURE,
      initialPayment: 0,
    });
    if (status === "Dizaynerga yuborildi") await app.ok("assign_to_designer", { orderId: id, designerId: designer });
    else if (status !== "To'lov kutilmoqda" && status !== "Yangi") {
      await app.ok("update_order_status", { orderId: id, status, printerId: status.toLowerCase().startsWith("pechat") ? printer : null });
    }
    orderOfStatus[status] = id;
  }

  // A hand-made debt, as the remote service's manual entry stores it.
  const manualDebtOrder = await app.ok("create_order", {
    customerId: customers[0],
    items: [item(0, 1, 264_800_000)],
    paymentType: "naqd",
    initialPayment: 0,
  });
  runSql(
    app.dataHome,
    `INSERT INTO debts (order_id, customer_id, amount, deadline, status, notes)
     VALUES (${manualDebtOrder}, ${customers[0]}, 264800000, '${PAST}', 'Qo''lda kiritilgan', 'Eski daftardan ko''chirildi: 2023-yil dekabr');`,
  );

  // The cash book and salaries, entered by the cashier.
  const cashier = staff.kassir_dilnoza;
  await app.ok("create_expense", { amount: 185_000_000, reason: "Ofis ijarasi (Chilonzor, 2026-yil dekabr uchun)", type: "chiqim", user_id: cashier });
  await app.ok("create_expense", { amount: 312_450_000, reason: "Banner materiali (Xitoy, 40 rulon)", type: "chiqim", user_id: cashier });
  await app.ok("create_expense", { amount: 98_765_432, reason: "Eski uskuna sotildi", type: "kirim", user_id: cashier });
  for (const s of STAFF.filter((s) => s.baseSalary > 0)) {
    await app.ok("add_employee_payment", { userId: staff[s.username], amount: s.baseSalary, paymentType: "Naqd", description: "Noyabr oyi maoshi" });
  }
  await app.ok("add_employee_payment", { userId: staff.ustanovkachi_jamshid, amount: 1_500_000, paymentType: "Plastik", description: "Avans" });

  // Years of rows: the oldest orders and their debts and payments date back to earlier years.
  runSql(
    app.dataHome,
    `UPDATE orders SET created_at = datetime('2023-03-01', '+' || (id * 11) || ' days') WHERE id <= ${Math.floor(orders / 2)};
     UPDATE debts SET created_at = (SELECT created_at FROM orders WHERE orders.id = debts.order_id) WHERE order_id <= ${Math.floor(orders / 2)};`,
  );

  return { customers, staff, services, orderOfStatus, manualDebtOrder };
}
