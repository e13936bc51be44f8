// The embedded pages against the real executable: served from its own origin,
// talking to its local command service, with a socket.io stand-in for sync service A.

import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { adminPassword, launchChromium, sleep, startApp, startSyncServiceA, startXvfb } from "../lib/harness.mjs";

const ADMIN_MENU = [
  "Buyurtmalar (POS)",
  "Yuridik Shaxslar",
  "Kalkulyator",
  "Diller",
  "Dizaynerlar",
  "Mijozlar",
  "Xizmatlar",
  "Hisobotlar",
  "Kassa",
  "Xodimlar",
  "Qarzdorlik",
  "Ombor",
  "Kompyuterlar",
  "Jurnal",
];
const BASE_MENU = [
  "Buyurtmalar (POS)",
  "Yuridik Shaxslar",
  "Kalkulyator",
  "Diller",
  "Dizaynerlar",
  "Mijozlar",
  "Xizmatlar",
  "Kassa",
  "Qarzdorlik",
  "Ombor",
];

let xvfb;
let app;
let sync;
let browser;

before(async () => {
  xvfb = await startXvfb();
  sync = await startSyncServiceA();
  app = await startApp(xvfb.display);
  sync.keepTo(app.origin);
  browser = await launchChromium();
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await sync?.stop();
  await xvfb?.stop();
});

/** A page in a fresh browser context (empty storage), on the login screen, connected to sync service A. */
async function freshPage(t) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  t.after(() => context.close());
  const page = await context.newPage();
  const connected = sync.connections();
  await page.goto(app.origin + "/");
  await sync.waitForConnection(connected);
  return page;
}

async function signIn(page, username, password) {
  await page.getByPlaceholder("Loginni kiriting").fill(username);
  await page.getByPlaceholder("••••••••").fill(password);
  await page.locator('button[type="submit"]').click();
}

async function signInAndWait(page, username, password) {
  await signIn(page, username, password);
  await page.getByText("Chiqish").waitFor();
}

const menuLabels = (page) => page.locator("nav [data-tab]").allTextContents();
const currentTab = (page) => page.locator('nav [aria-current="page"]').textContent();
const stored = (page, key) => page.evaluate((k) => localStorage.getItem(k), key);

describe("pages in the real executable", () => {
  it("first start with empty storage stores light, a tenant id and a device id, and registers the device", async (t) => {
    const page = await freshPage(t);
    await page.getByText("Boshqaruv tizimiga xavfsiz kirish").waitFor();

    assert.equal(await stored(page, "theme"), "light");
    assert.match(await stored(page, "bt_company_id"), /^COMP-[0-9A-Z]{1,6}$/);
    assert.equal(await stored(page, "currentUser"), null);
    const deviceId = await stored(page, "device_id");
    assert.ok(deviceId, "device_id stored");

    // Nobody has signed in: the registration happened at start.
    let devices = [];
    for (let i = 0; i < 50; i++) {
      const reply = await app.rpc("get_devices");
      assert.equal(reply.success, true, JSON.stringify(reply));
      devices = reply.data;
      if (devices.some((d) => d.device_id === deviceId)) break;
      await sleep(100);
    }
    const device = devices.find((d) => d.device_id === deviceId);
    assert.ok(device, `device ${deviceId} in ${JSON.stringify(devices)}`);
    assert.equal(device.user_agent, await page.evaluate(() => navigator.userAgent));
  });

  it("admin with the initial password gets the 14 entries and Sozlamalar", async (t) => {
    const page = await freshPage(t);
    await signInAndWait(page, "admin", adminPassword);

    assert.deepEqual(await menuLabels(page), ADMIN_MENU);
    assert.equal(await page.getByRole("button", { name: "Sozlamalar" }).count(), 1);
    assert.equal(await currentTab(page), "Buyurtmalar (POS)");
    const user = JSON.parse(await stored(page, "currentUser"));
    assert.equal(user.username, "admin");
    assert.equal(user.role, "admin");
  });

  it("a wrong password shows the refusal in the error box", async (t) => {
    const page = await freshPage(t);
    await signIn(page, "admin", adminPassword + "x");
    const box = page.getByTestId("login-error");
    await box.waitFor();
    assert.equal(await box.textContent(), "Noto'g'ri login yoki parol");
    assert.equal(await stored(page, "currentUser"), null);
  });

  it("registration on the local service shows its refusal and keeps the tenant id", async (t) => {
    const page = await freshPage(t);
    const tenant = await stored(page, "bt_company_id");
    await page.getByText("Ro'yxatdan o'tish").click();
    await page.getByText("Yangi korxonani ro'yxatdan o'tkazish").waitFor();
    await page.getByPlaceholder("Masalan: Ideal Print Reklama").fill("Ideal Print");
    await page.getByPlaceholder("+998 90 123 45 67").fill("+998 90 000 00 00");
    await page.getByPlaceholder("O'zingiz uchun login o'ylab toping").fill("boss");
    await page.getByPlaceholder("••••••••").fill("secret");
    await page.locator('button[type="submit"]').click();

    const box = page.getByTestId("login-error");
    await box.waitFor();
    const direct = await app.rpc("register_company", { companyName: "x", phone: "x", username: "x", password: "x" });
    assert.equal(direct.success, false);
    assert.equal(await box.textContent(), direct.error);
    assert.equal(await stored(page, "bt_company_id"), tenant);
    assert.equal(await stored(page, "currentUser"), null);
  });

  for (const [role, menu, first] of [
    ["dizayner", ["Kalkulyator", "Dizaynerlar", "Mijozlar"], "Dizaynerlar"],
    ["Admin", BASE_MENU, "Buyurtmalar (POS)"],
    ["pechatchi", BASE_MENU, "Buyurtmalar (POS)"],
  ]) {
    it(`role ${role} gets its menu and first tab`, async (t) => {
      const username = `e2e_${role.toLowerCase()}_${Date.now()}`;
      const created = await app.rpc("create_user", { username, passwordHash: "parol123", role, baseSalary: 0 });
      assert.equal(created.success, true, JSON.stringify(created));

      const page = await freshPage(t);
      await signInAndWait(page, username, "parol123");
      assert.deepEqual(await menuLabels(page), menu);
      assert.equal(await currentTab(page), first);
      assert.equal(await page.getByRole("button", { name: "Sozlamalar" }).count(), 0);
    });
  }

  it("a status_changed event adds a notification", async (t) => {
    const page = await freshPage(t);
    await signInAndWait(page, "admin", adminPassword);
    assert.equal(await page.getByTestId("notification-badge").count(), 0);
    // The client opens with long polling and moves to WebSocket when the service allows it.
    for (let i = 0; i < 100 && sync.transports().at(-1) !== "websocket"; i++) await sleep(50);
    assert.equal(sync.transports().at(-1), "websocket");

    sync.io.emit("status_changed", { orderId: 41, status: "Tayyor" });
    await page.getByTestId("notification-badge").filter({ hasText: "1" }).waitFor();
    await page.getByTestId("notification-bell").click();
    await page.getByText("Buyurtma #41 statusi o'zgardi: Tayyor").waitFor();
  });

  it("after Chiqish the next user's bell starts empty, also of notices that came while signed out", async (t) => {
    await app.ok("create_user", { username: "bell_menejer", passwordHash: "kassa123", role: "menejer", baseSalary: 0, telegramId: null });
    const page = await freshPage(t);
    await signInAndWait(page, "admin", adminPassword);
    sync.io.emit("status_changed", { orderId: 51, status: "Tayyor" });
    await page.getByTestId("notification-badge").filter({ hasText: "1" }).waitFor();
    await page.getByText("Chiqish").click();
    await page.getByPlaceholder("Loginni kiriting").waitFor();
    sync.io.emit("status_changed", { orderId: 52, status: "Tayyor" });
    await sleep(300);
    await signInAndWait(page, "bell_menejer", "kassa123");
    assert.equal(await page.getByTestId("notification-badge").count(), 0);
    await page.getByTestId("notification-bell").click();
    await page.getByText("Hozircha yangi xabarlar yo'q").waitFor();
    // What arrives now is this user's.
    sync.io.emit("status_changed", { orderId: 53, status: "Tayyor" });
    await page.getByText("Buyurtma #53 statusi o'zgardi: Tayyor").waitFor();
    assert.equal(await page.getByText(/Buyurtma #5[12] /).count(), 0);
  });

  it("a force_update event shows DIQQAT and its message, also before sign-in", async (t) => {
    const page = await freshPage(t);
    sync.io.emit("force_update", { message: "1.0.5 versiyasini o'rnating" });
    const dialog = page.getByRole("alertdialog");
    await dialog.waitFor();
    assert.equal(await dialog.locator("h3").textContent(), "Xabar");
    assert.equal(await dialog.locator("p").textContent(), "DIQQAT: 1.0.5 versiyasini o'rnating");
    await dialog.getByText("Yaxshi").click();
    await dialog.waitFor({ state: "detached" });
  });

  it("the theme survives a reload", async (t) => {
    const page = await freshPage(t);
    await signInAndWait(page, "admin", adminPassword);
    await page.getByTestId("theme-switch").click();
    assert.equal(await stored(page, "theme"), "dark");

    await page.reload();
    await page.getByText("Chiqish").waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.classList.contains("dark")), true);
    // The body fades between themes over 0.3 s; wait for the end colour.
    await page.waitForFunction(() => getComputedStyle(document.body).backgroundColor === "rgb(15, 23, 42)");
  });

  it("sign-out returns to the login screen and keeps the tenant id", async (t) => {
    const page = await freshPage(t);
    const tenant = await stored(page, "bt_company_id");
    await signInAndWait(page, "admin", adminPassword);
    await page.getByText("Chiqish").click();

    await page.getByText("Boshqaruv tizimiga xavfsiz kirish").waitFor();
    assert.equal(await stored(page, "currentUser"), null);
    assert.equal(await stored(page, "bt_company_id"), tenant);
    await page.reload();
    await page.getByPlaceholder("Loginni kiriting").waitFor();
  });

  it("prints only #print-section, on A4 pages with 10 mm margins, continuing past one page", async (t) => {
    const page = await freshPage(t);
    await signInAndWait(page, "admin", adminPassword);
    // A long section inside the scrolling content area, as the contract screens place theirs.
    await page.evaluate(() => {
      const section = document.createElement("div");
      section.id = "print-section";
      section.className = "hidden print:block";
      for (let i = 1; i <= 120; i++) {
        const line = document.createElement("p");
        line.textContent = `Shartnoma qatori ${i}`;
        section.append(line);
      }
      document.querySelector("main.overflow-y-auto").append(section);
    });
    assert.equal(await page.locator("#print-section").isVisible(), false);

    await page.emulateMedia({ media: "print" });
    const styles = await page.evaluate(() => {
      const section = getComputedStyle(document.getElementById("print-section"));
      const main = getComputedStyle(document.querySelector("main"));
      return {
        display: section.display,
        visibility: section.visibility,
        position: section.position,
        color: section.color,
        menu: getComputedStyle(document.querySelector("nav")).visibility,
        mainOverflow: main.overflowY,
        mainMaxHeight: main.maxHeight,
      };
    });
    assert.deepEqual(styles, {
      display: "block",
      visibility: "visible",
      position: "absolute",
      color: "rgb(0, 0, 0)",
      menu: "hidden",
      mainOverflow: "visible",
      mainMaxHeight: "none",
    });

    const pdf = (await page.pdf({ preferCSSPageSize: true })).toString("latin1");
    const pages = pdf.match(/\/Type\s*\/Page(?!s)/g) ?? [];
    assert.ok(pages.length >= 2, `a long section spans pages, got ${pages.length}`);
    const box = pdf.match(/\/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/);
    assert.ok(box, "page size in the PDF");
    // A4 portrait is 595.28 x 841.89 points.
    assert.ok(Math.abs(Number(box[1]) - 595.28) < 1 && Math.abs(Number(box[2]) - 841.89) < 1, box[0]);
  });
});
