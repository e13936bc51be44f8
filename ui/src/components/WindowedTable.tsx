import type { ReactNode } from "react";
import { useListWindow } from "./useListWindow";

/** One column of a list: its header and how each row's cell is drawn, in one place. */
export interface Column<T> {
  header: string;
  cell: (row: T) => ReactNode;
  /** The cell's classes; a function where they follow the row. */
  className?: string | ((row: T) => string);
  /** The header's classes beyond the shared look (a width that holds whatever the cell may show). */
  headerClassName?: string;
  testId?: string;
}

interface WindowedTableProps<T> {
  columns: Column<T>[];
  rows: T[];
  rowKey: (row: T) => string | number;
  rowClassName?: (row: T) => string;
  /** Shown in place of the rows when there are none. */
  empty: ReactNode;
  label?: string;
  /** Most the scrolling box is high; a shorter window gives it less. */
  viewHeight?: number;
  /** The last column holds the row's buttons: it stays at the box's right edge when the table is wider than the box. */
  actionsLast?: boolean;
  /** Smallest width of the table (a Tailwind min-w class); under it the columns scroll inside the box. */
  minWidth?: string;
}

const ROW_ESTIMATE = 56;

const pinnedLast =
  "[&_td:last-child]:sticky [&_td:last-child]:right-0 [&_td:last-child]:bg-white dark:[&_td:last-child]:bg-slate-800 [&_th:last-child]:right-0 [&_th:last-child]:z-20 [&_td:last-child]:shadow-pin";

/**
 * A list screen's table: every row in the order given, in a box of its own
 * that scrolls both ways, so its scroll bars are in view with the rows; a long
 * list puts only the rows in view in the page. The box keeps a strip at its
 * right free of cells: WebKitGTK draws its scroll bar over the content there,
 * and a click on a button under it would scroll the list instead.
 */
export function WindowedTable<T>(props: WindowedTableProps<T>) {
  const { columns, rows, rowKey, rowClassName, empty, label, viewHeight = 640, actionsLast = false, minWidth = "" } = props;
  // Taken apart: the box is a ref, the rest plain values read while drawing.
  const { box, first, last, padTop, padBottom, measure } = useListWindow<HTMLDivElement>({ count: rows.length, estimate: ROW_ESTIMATE, viewHeight });
  const shown = rows.slice(first, last);

  return (
    <div
      ref={box}
      className="overflow-auto overscroll-contain rounded-2xl border border-slate-200 bg-white pr-scrollbar shadow-sm dark:border-slate-700 dark:bg-slate-800"
      style={{ maxHeight: `min(${viewHeight}px, calc(100vh - 9rem))` }}
    >
      <table aria-label={label} className={`w-full text-left text-sm ${minWidth} ${actionsLast ? pinnedLast : ""}`}>
        <thead>
          <tr>
            {columns.map((column, i) => (
              <th
                key={i}
                className={`sticky top-0 z-10 bg-slate-50 px-3 py-3 text-xs font-semibold uppercase tracking-wide text-slate-600 dark:bg-slate-900 dark:text-slate-300 ${column.headerClassName ?? ""}`}
              >
                {column.header}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100 dark:divide-slate-700">
          {rows.length === 0 && (
            <tr>
              <td colSpan={columns.length} className="px-3 py-10 text-center text-slate-500 dark:text-slate-400">
                {empty}
              </td>
            </tr>
          )}
          {padTop > 0 && <tr aria-hidden="true" style={{ height: padTop }} />}
          {shown.map((row, i) => (
            <tr
              key={rowKey(row)}
              ref={measure}
              data-index={first + i}
              className={`text-slate-700 dark:text-slate-200 ${rowClassName ? rowClassName(row) : ""}`}
            >
              {columns.map((column, j) => (
                <td key={j} data-testid={column.testId} className={typeof column.className === "function" ? column.className(row) : column.className}>
                  {column.cell(row)}
                </td>
              ))}
            </tr>
          ))}
          {padBottom > 0 && <tr aria-hidden="true" style={{ height: padBottom }} />}
        </tbody>
      </table>
    </div>
  );
}
