import { adminPassword, launchChromium, startApp, startXvfb } from "./lib/harness.mjs";
const xvfb = await startXvfb();
const app = await startApp(xvfb.display);
const browser = await launchChromium();
try {
  await app.rpc("create_customer", { name: "Ali Valiyev", phone: "+998901112233", address: "", notes: "" });
  await app.rpc("create_customer", { name: "Bekzod", phone: "+998935554466", address: "", notes: "" });
  console.log(JSON.stringify(await app.rpc("get_services")));
  for (const [w, h, dark] of [[1024, 768, false], [1024, 768, true], [1920, 1080, false], [390, 800, false]]) {
    const ctx = await browser.newContext({ viewport: { width: w, height: h } });
    const page = await ctx.newPage();
    page.on("console", (m) => m.type() === "error" && console.log("console:", m.text()));
    await page.goto(app.origin + "/");
    if (dark) await page.evaluate(() => localStorage.setItem("theme", "dark"));
    await page.getByPlaceholder("Loginni kiriting").fill("admin");
    await page.getByPlaceholder("••••••••").fill(adminPassword);
    await page.locator('button[type="submit"]').click();
    await page.getByText("Yangi Buyurtma").waitFor();
    await page.waitForTimeout(500);
    await page.screenshot({ path: `/tmp/wt10-desk-${w}x${h}${dark ? "-dark" : ""}.png`, fullPage: false });
    await ctx.close();
  }
} finally {
  await browser.close();
  await app.stop();
  await xvfb.stop();
}
