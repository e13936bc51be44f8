import type { ReactNode } from "react";
import { useRowWindow } from "../desk/useRowWindow";

interface WindowedTableProps<T> {
  columns: string[];
  rows: T[];
  rowKey: (row: T) => string | number;
  renderCells: (row: T) => ReactNode;
  rowClassName?: (row: T) => string;
  /** Shown in place of the rows when there are none. */
  empty: ReactNode;
  label?: string;
  /** Height of the scrolling box once the list is long enough to be windowed. */
  viewHeight?: number;
}

/**
 * A list screen's table: every row in the order given; a long list scrolls in
 * its own box and only the rows in view are in the page.
 */
export function WindowedTable<T>(props: WindowedTableProps<T>) {
  const { columns, rows, rowKey, renderCells, rowClassName, empty, label, viewHeight = 640 } = props;
  const view = useRowWindow(rows.length, viewHeight);
  const shown = view.windowed ? rows.slice(view.first, view.last) : rows;

  return (
    <div
      className="overflow-auto rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-slate-700 dark:bg-slate-800"
      style={{ maxHeight: view.windowed ? viewHeight : undefined }}
      onScroll={view.onScroll}
    >
      <table aria-label={label} className="w-full text-left text-sm">
        <thead>
          <tr>
            {columns.map((column) => (
              <th
                key={column}
                className="sticky top-0 z-10 whitespace-nowrap bg-slate-50 px-3 py-3 text-xs font-semibold uppercase tracking-wide text-slate-500 dark:bg-slate-900 dark:text-slate-400"
              >
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100 dark:divide-slate-700">
          {rows.length === 0 && (
            <tr>
              <td colSpan={columns.length} className="px-3 py-10 text-center text-slate-400">
                {empty}
              </td>
            </tr>
          )}
          {view.padTop > 0 && <tr aria-hidden="true" style={{ height: view.padTop }} />}
          {shown.map((row, i) => (
            <tr
              key={rowKey(row)}
              ref={view.windowed ? view.measure(view.first + i) : undefined}
              className={`text-slate-700 dark:text-slate-200 ${rowClassName ? rowClassName(row) : ""}`}
            >
              {renderCells(row)}
            </tr>
          ))}
          {view.padBottom > 0 && <tr aria-hidden="true" style={{ height: view.padBottom }} />}
        </tbody>
      </table>
    </div>
  );
}
