import type { ReactNode } from "react";

// WebKitGTK (the window) paginates the whole laid-out page: the invisible
// screen behind the block, its full-height shells and a block exactly one
// sheet high each ran a one-page contract onto a second, blank sheet. While
// the block is shown, only it and what holds it take room in print.
const ONE_SHEET_RULES = `@media print {
  body *:not(:has(#print-section)):not(#print-section):not(#print-section *) { display: none !important; }
  .min-h-screen { min-height: 0 !important; }
  #print-section { min-height: 0 !important; zoom: var(--print-fit, 1); }
}`;

/** The desk's print block: invisible on screen, the only thing on the printed page. */
export function PrintBlock({ children }: { children: ReactNode }) {
  return (
    <div id="print-section" className="hidden print:block">
      <style>{ONE_SHEET_RULES}</style>
      {children}
    </div>
  );
}

export const PRINT_DELAY_MS = 500;

// An A4 sheet's height in CSS pixels, less a little for the web views'
// rounding of the page box.
const SHEET_PX = (297 / 25.4) * 96 - 8;

/**
 * The scale that brings the block, laid out as on paper (210 mm wide with the
 * contract's 15/20 mm inner margin), onto one A4 sheet: 1 when it fits. A long
 * order sheet is drawn a little smaller instead of running onto a second sheet.
 */
export function sheetFit(block: HTMLElement): number {
  const kept = block.getAttribute("style") ?? "";
  block.style.cssText = "display:block;position:absolute;left:-10000px;top:0;width:210mm;padding:15mm 20mm;box-sizing:border-box;visibility:hidden;zoom:1";
  const height = block.getBoundingClientRect().height;
  block.setAttribute("style", kept);
  return height > SHEET_PX ? SHEET_PX / height : 1;
}

/**
 * Where the page and each scrolled box stand, and a function that puts them
 * back. Printing lays the page out with everything but the block hidden,
 * which leaves the page and the lists scrolled to their tops afterwards.
 */
function scrollPlaces(): () => void {
  const places: [Element, number, number][] = [];
  const page = document.scrollingElement ?? document.documentElement;
  places.push([page, page.scrollTop, page.scrollLeft]);
  for (const el of document.querySelectorAll("*")) {
    if (el !== page && (el.scrollTop !== 0 || el.scrollLeft !== 0)) places.push([el, el.scrollTop, el.scrollLeft]);
  }
  return () => {
    for (const [el, top, left] of places) {
      el.scrollTop = top;
      el.scrollLeft = left;
    }
  };
}

/** Starts the web view's print dialog once the freshly filled block has been drawn; the page keeps its place. */
export function printSoon(): void {
  window.setTimeout(() => {
    const block = document.getElementById("print-section");
    if (block) block.style.setProperty("--print-fit", String(sheetFit(block)));
    const restore = scrollPlaces();
    // The dialog may return at once and print later: put the places back both times.
    window.addEventListener("afterprint", () => requestAnimationFrame(restore), { once: true });
    window.print();
    restore();
  }, PRINT_DELAY_MS);
}
