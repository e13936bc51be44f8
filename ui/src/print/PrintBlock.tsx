import type { ReactNode } from "react";

// WebKitGTK (the window) paginates the whole laid-out page: the invisible
// screen behind the block, its full-height shells and a block exactly one
// sheet high each ran a one-page contract onto a second, blank sheet. While
// the block is shown, only it and what holds it take room in print.
const ONE_SHEET_RULES = `@media print {
  body *:not(:has(#print-section)):not(#print-section):not(#print-section *) { display: none !important; }
  .min-h-screen { min-height: 0 !important; }
  #print-section { min-height: 0 !important; }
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

/** Starts the web view's print dialog once the freshly filled block has been drawn. */
export function printSoon(): void {
  window.setTimeout(() => window.print(), PRINT_DELAY_MS);
}
