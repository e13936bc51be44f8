import { adminPassword, launchChromium, startApp, startXvfb } from "./lib/harness.mjs";
const xvfb = await startXvfb();
const app = await startApp(xvfb.display);
const browser = await launchChromium();
try {
  for (const [w, h] of [[1024, 768], [1280, 800], [390, 800]]) {
    const ctx = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await ctx.newPage();
    await page.goto(app.origin + "/");
    await page.getByText("Ro'yxatdan o'tish").first().click().catch(() => {});
    await page.waitForTimeout(300);
    const card = await page.evaluate(() => { const c = document.querySelector(".rounded-3xl"); const r = c.getBoundingClientRect(); return { bottom: r.bottom, scrollH: document.documentElement.scrollHeight }; });
    console.log(w, h, "register card", JSON.stringify(card));
    await page.screenshot({ path: `/tmp/wt10-register-${w}x${h}.png` });
    await page.reload();
    await page.getByPlaceholder("Loginni kiriting").fill("admin");
    await page.getByPlaceholder("••••••••").fill(adminPassword);
    await page.locator('button[type="submit"]').click();
    await page.getByText("Yangi Buyurtma").waitFor();
    const menu = await page.evaluate(() => { const nav = document.querySelector("nav"); const last = [...nav.querySelectorAll("[data-tab]")].at(-1).getBoundingClientRect(); const r = nav.getBoundingClientRect(); return { lastBottom: last.bottom, navBottom: r.bottom, scroll: nav.scrollHeight - nav.clientHeight }; });
    console.log(w, h, "menu", JSON.stringify(menu));
    await page.locator(".fixed.bottom-6.right-6").click();
    await page.waitForTimeout(300);
    const ai = await page.evaluate(() => { const panel = [...document.querySelectorAll(".overflow-y-auto")].find((e) => e.textContent.includes("Assalomu alaykum")); return { over: panel.scrollHeight - panel.clientHeight }; });
    console.log(w, h, "assistant overflow", JSON.stringify(ai));
    await page.screenshot({ path: `/tmp/wt10-shell-${w}x${h}.png` });
    await ctx.close();
  }
} finally {
  await browser.close();
  await app.stop();
  await xvfb.stop();
}
