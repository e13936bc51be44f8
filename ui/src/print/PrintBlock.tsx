import type { ReactNode } from "react";
import { createPortal } from "react-dom";

// WebKitGTK lays a printed page out 1.25 times as wide as the paper is in
// points (its smallest shrink to fit), so an A4 sheet there is 743.75 x
// 1052.5 CSS pixels: narrower than the 210 mm at 96 pixels to the inch that
// other engines print on, and its text wraps into more lines. A block that
// fits this sheet fits both. The height keeps a little back for rounding.
const PRINT_SHEET_HEIGHT = 842 * 1.25 - 8;

// WebKitGTK (the window) paginates the whole laid-out page: the screen behind
// the block, its full-height shells and the offsets of whatever holds the
// block each pushed a one-page contract, or its signatures, onto a second
// sheet. So the block is the body's own child, and in print the only thing
// shown: it starts at the sheet's top edge and carries the page margins.
// (WebKitGTK reads no @page margin; the window offers A4 without margins.)
// A block too tall for the sheet is drawn smaller with a transform: zoom does
// not take text below WebKit's minimum logical font size, so a zoomed long
// form kept its height. The transform leaves the laid-out height as it was,
// so the block is held to the sheet's height: a pixel over makes a blank
// second sheet.
const ONE_SHEET_RULES = `@media print {
  @page { size: auto; margin: 0; }
  html, body { background: #fff !important; margin: 0 !important; padding: 0 !important; min-height: 0 !important; height: auto !important; overflow: visible !important; }
  body > *:not(#print-section) { display: none !important; }
  #print-section { position: static !important; width: 100% !important; min-height: 0 !important; max-height: ${PRINT_SHEET_HEIGHT}px !important; overflow: hidden !important; margin: 0 !important; padding: 15mm 20mm !important; box-sizing: border-box !important; overflow-wrap: anywhere; }
  #print-fit { width: calc(100% / var(--print-fit, 1)); transform: scale(var(--print-fit, 1)); transform-origin: top left; }
}`;

/** The desk's print block: invisible on screen, the only thing on the printed page. */
export function PrintBlock({ children }: { children: ReactNode }) {
  return createPortal(
    <div id="print-section" className="hidden print:block">
      <style>{ONE_SHEET_RULES}</style>
      <div id="print-fit">{children}</div>
    </div>,
    document.body,
  );
}

export const PRINT_DELAY_MS = 500;

export const PRINT_SHEET = { width: 595 * 1.25, height: PRINT_SHEET_HEIGHT };

/**
 * The scale that brings the block, laid out as on the printed sheet (with
 * the 15/20 mm page margin), onto one A4 sheet: 1 when it fits. A long order
 * sheet or a long name is drawn smaller instead of running onto a second sheet.
 * Only the content is scaled: the page margins keep their size.
 */
export function sheetFit(block: HTMLElement): number {
  const kept = block.getAttribute("style") ?? "";
  block.style.cssText = `display:block;position:absolute;left:-10000px;top:0;width:${PRINT_SHEET.width}px;padding:15mm 20mm;box-sizing:border-box;overflow-wrap:anywhere;visibility:hidden`;
  const height = block.getBoundingClientRect().height;
  const content = block.querySelector("#print-fit")?.getBoundingClientRect().height ?? height;
  block.setAttribute("style", kept);
  if (height <= PRINT_SHEET.height) return 1;
  const margins = height - content;
  return content > 0 ? Math.max(PRINT_SHEET.height - margins, 0) / content : 1;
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
