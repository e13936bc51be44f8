import { afterEach, describe, expect, it, vi } from "vitest";
import { PRINT_DELAY_MS, printSoon } from "./PrintBlock";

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
