import type { ReactNode } from "react";

/** The desk's print block: invisible on screen, the only thing on the printed page. */
export function PrintBlock({ children }: { children: ReactNode }) {
  return (
    <div id="print-section" className="hidden print:block">
      {children}
    </div>
  );
}

export const PRINT_DELAY_MS = 500;

/** Starts the web view's print dialog once the freshly filled block has been drawn. */
export function printSoon(): void {
  window.setTimeout(() => window.print(), PRINT_DELAY_MS);
}
