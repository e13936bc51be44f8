// A page of another origin that frames the application's pages sees none of
// them: the browser refuses the frame. The same foreign page frames a page of
// its own, so the test would see a frame that does load.

import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, it } from "node:test";
import { launchChromium, startApp, startXvfb } from "../lib/harness.mjs";

let xvfb;
let app;
let browser;
let foreign;
let foreignOrigin;

const LOGIN_TEXT = "Boshqaruv tizimiga xavfsiz kirish";

before(async () => {
  xvfb = await startXvfb();
  app = await startApp(xvfb.display);
  browser = await launchChromium();
  foreign = createServer((req, res) => {
    res.setHeader("Content-Type", "text/html; charset=utf-8");
    if (req.url === "/own") return res.end("<p id=own>foreign frame content</p>");
    const target = new URL(req.url, "http://x").searchParams.get("frame");
    res.end(
      `<!doctype html><title>framing</title>` +
        `<iframe id=app src="${target}" width=800 height=600></iframe>` +
        `<iframe id=own src="/own" width=200 height=100></iframe>`,
    );
  });
  await new Promise((r) => foreign.listen(0, "127.0.0.1", r));
  foreignOrigin = `http://127.0.0.1:${foreign.address().port}`;
});

after(async () => {
  await browser?.close();
  foreign?.close();
  await app?.stop();
  await xvfb?.stop();
});

/** The text and element count each frame shows, by the frame's element id; null where the frame has no document of the page it asked for. */
async function framesShown(page) {
  const shown = {};
  for (const frame of page.frames()) {
    if (frame === page.mainFrame()) continue;
    const id = await (await frame.frameElement()).getAttribute("id");
    try {
      shown[id] = await frame.evaluate(() => ({
        url: location.href,
        text: document.body ? document.body.innerText : "",
        root: document.getElementById("root")?.childElementCount ?? 0,
      }));
    } catch {
      shown[id] = null;
    }
  }
  return shown;
}

describe("the pages in a foreign page's frame", () => {
  it("the application loads on its own, and shows nothing framed by another origin", { timeout: 180_000 }, async (t) => {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    t.after(() => context.close());
    context.setDefaultTimeout(20_000);

    // On its own the page shows its login screen: what the frame must not show.
    const own = await context.newPage();
    await own.goto(app.origin + "/");
    await own.getByText(LOGIN_TEXT).waitFor();

    for (const path of ["/", "/index.html", "/assets/", "/no/such/page"]) {
      const page = await context.newPage();
      const refused = [];
      page.on("console", (m) => refused.push(m.text()));
      await page.goto(`${foreignOrigin}/?frame=${encodeURIComponent(app.origin + path)}`);
      // Long enough for the app's scripts to have drawn the login screen, had the frame loaded.
      await page.frameLocator("#own").locator("#own").waitFor();
      await page.waitForTimeout(1500);
      const shown = await framesShown(page);
      assert.equal(shown.own?.text, "foreign frame content", "the foreign page's own frame loads");
      const framed = shown.app;
      if (framed) {
        assert.ok(!framed.url.startsWith(app.origin), `${path}: the frame holds ${framed.url}`);
        assert.ok(!framed.text.includes(LOGIN_TEXT), `${path}: the frame shows the login screen`);
        assert.equal(framed.root, 0, `${path}: the frame drew the application`);
      }
      assert.ok(
        refused.some((line) => /frame-ancestors|X-Frame-Options/i.test(line)),
        `${path}: the browser names why it refused the frame:\n${refused.join("\n")}`,
      );
      await page.close();
    }
  });
});
