// Pieces the desk-opening benchmarks share: the loading chain timed from Node
// and from inside the page, the open and keystroke timings, and the login.

import { adminPassword } from "../../tests/e2e/pages/lib/harness.mjs";

/** What an order desk loads on opening, one command after the other. */
export const LOADING_CHAIN = ["get_customers", "get_services", "get_users", "get_active_orders"];

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
export const ms = (value) => `${value.toFixed(1)} ms`;
export const runs = (values) => values.map((x) => x.toFixed(0)).join(", ");

export async function logInAsAdmin(page, origin) {
  await page.goto(origin + "/");
  await page.getByPlaceholder("Loginni kiriting").fill("admin");
  await page.getByPlaceholder("••••••••").fill(adminPassword);
  await page.locator('button[type="submit"]').click();
  await page.getByText("Chiqish").waitFor();
}

/**
 * One command from Node; a failure throws. A kept-alive connection that the
 * server has closed meanwhile resets on reuse, so a reset is tried again.
 */
export async function call(app, command, payload) {
  for (let attempt = 1; ; attempt++) {
    try {
      const reply = await app.rpc(command, payload);
      if (reply.success !== true) throw new Error(`${command}: ${reply.error}`);
      return reply;
    } catch (error) {
      if (attempt === 3 || error?.cause?.code !== "ECONNRESET") throw error;
    }
  }
}

/** The chain's commands sent from Node over HTTP; one time per run. */
export async function chainOverHttp(app, count = 5) {
  const times = [];
  for (let run = 0; run < count; run++) {
    const start = performance.now();
    for (const command of LOADING_CHAIN) await call(app, command);
    times.push(performance.now() - start);
  }
  return times;
}

/**
 * The same chain fetched, read and parsed by the page itself. Chromium's own
 * cost of receiving the 2.4 MB active list (tens of ms, against a few ms for
 * Node or curl from the same server) is no part of the screen, so this is the
 * floor a screen is measured against.
 */
export async function chainInPage(page, count = 5) {
  const times = [];
  for (let run = 0; run < count; run++) {
    times.push(
      await page.evaluate(async (commands) => {
        const start = performance.now();
        for (const command of commands) {
          const res = await fetch("/api/rpc", {
            method: "POST",
            headers: { "Content-Type": "application/json", "x-company-id": "COMP-E2E" },
            body: JSON.stringify({ command, companyId: "COMP-E2E" }),
          });
          const reply = JSON.parse(await res.text());
          if (reply.success !== true) throw new Error(`${command}: ${reply.error}`);
        }
        return performance.now() - start;
      }, LOADING_CHAIN),
    );
  }
  return times;
}

/**
 * From the click on the menu entry `tab` until the first active order row is
 * in the page and the frame that draws it has come.
 */
export function openTime(page, tab) {
  return page.evaluate(
    (id) =>
      new Promise((resolve) => {
        const start = performance.now();
        performance.mark("desk:click");
        document.querySelector(`nav [data-tab="${id}"]`).click();
        const check = () => {
          if (document.querySelector('[data-testid="active-orders"] [data-order-id]'))
            requestAnimationFrame(() => {
              performance.mark("desk:shown");
              resolve(performance.now() - start);
            });
          else setTimeout(check, 1);
        };
        check();
      }),
    tab,
  );
}

/**
 * `value` set into the customer picker's search field (open already), until
 * the frame after React has committed the new list.
 */
export function keystrokeTime(page, value) {
  return page.evaluate(
    (text) =>
      new Promise((resolve) => {
        const field = document.querySelector('[data-testid="customer-picker"] input[placeholder="Qidirish..."]');
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
        const start = performance.now();
        setter.call(field, text);
        field.dispatchEvent(new Event("input", { bubbles: true }));
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
      }),
    value,
  );
}

/**
 * `count` openings of the desk `tab`, each from another screen, each beside
 * one run of the chain fetched in the page just before it: on a shared
 * machine the load drifts, and pairs taken together keep the ratio honest.
 */
export async function openings(page, tab, count) {
  const opens = [];
  const inPage = [];
  for (let run = 0; run < count; run++) {
    await leaveDesk(page);
    await settle(page);
    inPage.push(...(await chainInPage(page, 1)));
    await settle(page);
    opens.push(await openTime(page, tab));
  }
  return { opens, inPage };
}

/**
 * Lets the page finish what the last step started: its drawing, and the
 * collection of the garbage of the desk it left, which V8 does in idle time.
 * (Forcing a collection instead drops compiled code too, which the next
 * opening would pay for and the chain would not.)
 */
async function settle(page) {
  await page.waitForTimeout(500);
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

/** Leaves the desk for another screen, so the next opening starts afresh. */
export async function leaveDesk(page) {
  await page.locator('nav [data-tab="calculator"]').click();
  await page.locator('[data-testid="active-orders"]').waitFor({ state: "detached" });
}
