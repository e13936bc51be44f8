import { afterEach, describe, expect, it, vi } from "vitest";
import { PRINT_DELAY_MS, PRINT_SHEET, printSoon, sheetFit } from "./PrintBlock";

afterEach(() => {
  vi.useRealTimers();
  document.body.innerHTML = "";
});

describe("printSoon", () => {
  // The print's layout hides the page around the block, which leaves the page
  // and the lists scrolled to their tops: during the dialog, or once it has
  // returned and the web view prints (then "afterprint" follows).
  it.each([
    ["while the dialog is open", false],
    ["after the dialog has returned", true],
  ])("puts the page and a scrolled list back where they stood when printing scrolls them %s", async (_, late) => {
    vi.useFakeTimers();
    document.body.innerHTML = `<div id="list"></div><div id="print-section"></div>`;
    const list = document.getElementById("list")!;
    const page = document.scrollingElement ?? document.documentElement;
    list.scrollTop = 420;
    page.scrollTop = 300;
    const reset = () => {
      list.scrollTop = 0;
      page.scrollTop = 0;
    };
    const print = vi.fn(() => {
      if (!late) reset();
    });
    vi.stubGlobal("print", print);

    printSoon();
    vi.advanceTimersByTime(PRINT_DELAY_MS);
    expect(print).toHaveBeenCalledOnce();
    if (late) {
      reset();
      window.dispatchEvent(new Event("afterprint"));
      vi.advanceTimersByTime(50);
    }
    expect([page.scrollTop, list.scrollTop]).toEqual([300, 420]);
  });
});

describe("sheetFit", () => {
  // The block as laid out for the sheet: its whole height with the page
  // margins, and its content's height inside them.
  function block(height: number, content: number): HTMLElement {
    document.body.innerHTML = `<div id="print-section" style="--kept: 1"><div id="print-fit"></div></div>`;
    const section = document.getElementById("print-section")!;
    const rect = (h: number) => () => ({ height: h }) as DOMRect;
    section.getBoundingClientRect = rect(height);
    document.getElementById("print-fit")!.getBoundingClientRect = rect(content);
    return section;
  }

  it.each([
    ["a block that fits", 900, 787, 1],
    ["a block exactly the sheet's height", PRINT_SHEET.height, PRINT_SHEET.height - 113, 1],
    ["a block twice the sheet's height", 2 * PRINT_SHEET.height, 2 * PRINT_SHEET.height - 113, 0.4714],
  ])("%s is scaled so that its content and its unscaled margins fill at most one sheet", (_, height, content, fit) => {
    const section = block(height, content);
    const scale = sheetFit(section);
    expect(scale).toBeCloseTo(fit, 3);
    expect(height - content + content * scale).toBeLessThanOrEqual(PRINT_SHEET.height + 1e-9);
    expect(section.getAttribute("style")).toBe("--kept: 1");
  });
});
