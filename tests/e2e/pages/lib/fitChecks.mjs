// Checks the window tests run in the page (through WebDriver's script
// access, for locating and measuring only) on what is drawn: text broken
// inside a word, fields too narrow for their text, a row's parts hidden,
// covered or scrolled sideways.

/**
 * For every element the selector finds: where a line of its drawn text
 * starts inside a word, and whether what it holds runs past its box.
 */
export const WORD_BREAKS = `
  const faults = [];
  for (const el of document.querySelectorAll(arguments[0])) {
    if (el.scrollWidth > el.clientWidth + 1) faults.push("runs past its box: " + el.textContent.trim().slice(0, 40));
    const walk = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    let top = null;
    let last = "";
    for (let text = walk.nextNode(); text; text = walk.nextNode()) {
      for (let i = 0; i < text.length; i++) {
        const range = document.createRange();
        range.setStart(text, i);
        range.setEnd(text, i + 1);
        // A character that starts a line may also give an empty box at the end of the line before.
        const r = [...range.getClientRects()].filter((box) => box.width > 0).pop();
        const ch = text.data[i];
        if (r && top !== null && r.top > top + 2 && !/\\s/.test(ch) && !/[\\s_/]/.test(last)) {
          faults.push("broken inside a word: " + text.data.slice(Math.max(0, i - 8), i) + "|" + text.data.slice(i, i + 8));
        }
        if (r) top = r.top;
        last = ch;
      }
    }
  }
  return faults;
`;

/** Fields and selects whose value (or, when empty, example text) is wider than the room the field gives it. */
export const FIELD_FITS = `
  const canvas = document.createElement("canvas").getContext("2d");
  const faults = [];
  for (const el of document.querySelectorAll(arguments[0])) {
    if (el.offsetParent === null || ["date", "hidden", "checkbox", "radio"].includes(el.type)) continue;
    const text = el.tagName === "SELECT" ? el.selectedOptions[0]?.text ?? "" : el.value || el.placeholder;
    if (!text) continue;
    const style = getComputedStyle(el);
    canvas.font = style.font;
    const room = el.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) - (el.tagName === "SELECT" ? 16 : 0);
    const width = canvas.measureText(text).width;
    if (width > room) faults.push(JSON.stringify(text.slice(0, 40)) + " needs " + Math.round(width) + " px, has " + Math.round(room));
  }
  return faults;
`;

/**
 * The named parts of a row brought into view by scrolling the page down to
 * it (never sideways), and for each one what lies at its centre, whether it
 * is inside the window, and whether anything scrolls sideways.
 */
export const ROW_PARTS = `
  const [rowSelector, cells] = arguments;
  const row = document.querySelector(rowSelector);
  row.scrollIntoView({ block: "center", inline: "nearest" });
  const box = row.closest("table").parentElement;
  const parts = Object.entries(cells).map(([name, selector]) => [name, row.querySelector(selector)]);
  row.querySelectorAll("button").forEach((b, i) => parts.push([b.getAttribute("aria-label") || b.textContent.trim() || "button " + i, b]));
  const faults = [];
  for (const [name, el] of parts) {
    if (!el) { faults.push(name + ": missing"); continue; }
    const r = el.getBoundingClientRect();
    if (r.width === 0 || r.left < 0 || r.top < 0 || r.right > innerWidth || r.bottom > innerHeight) {
      faults.push(name + ": outside the window " + JSON.stringify([Math.round(r.left), Math.round(r.top), Math.round(r.right), Math.round(r.bottom)]));
      continue;
    }
    // Text cells clip nothing at their right: what they hold fits them.
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || !el.contains(hit)) faults.push(name + ": under " + (hit ? hit.tagName + "." + String(hit.className).slice(0, 40) : "nothing"));
  }
  const main = document.querySelector("main");
  if (document.documentElement.scrollWidth > innerWidth) faults.push("the page scrolls sideways");
  if (main.scrollWidth > main.clientWidth) faults.push("the main area scrolls sideways");
  if (box.scrollWidth > box.clientWidth) faults.push("the list scrolls sideways (" + box.scrollWidth + " > " + box.clientWidth + ")");
  if (box.scrollLeft !== 0) faults.push("the list is scrolled sideways");
  return { faults, buttons: row.querySelectorAll("button").length, height: Math.round(row.getBoundingClientRect().height) };
`;

/** A row of the desks' active list and its named parts, for ROW_PARTS. */
export const DESK_ROW = "[data-testid=active-orders] tbody tr[data-order-id]";
export const DESK_CELLS = {
  id: "[data-cell=id]",
  customer: "td:nth-child(3) > span",
  amount: "td:nth-child(4)",
  paid: "td:nth-child(5)",
  debt: "td:nth-child(6)",
  status: "td:nth-child(7) > span",
};

/** A row of the debts table with its cells (not the line shown while it loads), and its named parts. */
export const DEBT_ROW = "table[aria-label=Qarzlar] tbody tr:has(td:nth-child(2))";
export const DEBT_CELLS = {
  date: "td:nth-child(1)",
  id: "td:nth-child(2)",
  customer: "td:nth-child(3) > div",
  amount: "td:nth-child(4)",
  deadline: "td:nth-child(5)",
  status: "td:nth-child(6) > span",
};
