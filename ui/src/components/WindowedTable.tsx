import { useRef, type ReactNode } from "react";
import { useWindowedRows } from "./useWindowedRows";

interface WindowedTableProps<T> {
  columns: string[];
  rows: T[];
  rowKey: (row: T) => string | number;
  renderCells: (row: T) => ReactNode;
  rowClassName?: (row: T) => string;
  /** Shown in place of the rows when there are none. */
  empty: ReactNode;
  /** Estimated row height in pixels, before a row is measured. */
  estimate?: number;
  label?: string;
}

/**
 * A table that scrolls inside its own box and renders only the rows in view,
 * in the order given. Blank spacer rows above and below keep the scroll bar true
 * to the whole list.
 */
export function WindowedTable<T>(props: WindowedTableProps<T>) {
  const { columns, rows, rowKey, renderCells, rowClassName, empty, estimate = 56, label } = props;
  const scrollRef = useRef<HTMLDivElement>(null);
  const { items, before, after, measure } = useWindowedRows(rows.length, scrollRef, estimate);

  return (
    <div
      ref={scrollRef}
      className="max-h-[calc(100vh-320px)] min-h-[12rem] overflow-auto rounded-2xl border border-slate-200 bg-white shadow-sm dark:border-slate-700 dark:bg-slate-800"
    >
      <table aria-label={label} className="w-full text-left text-sm">
        <thead className="sticky top-0 z-10 bg-slate-50 text-xs uppercase tracking-wide text-slate-500 dark:bg-slate-900 dark:text-slate-400">
          <tr>
            {columns.map((column) => (
              <th key={column} className="px-4 py-3 font-semibold">
                {column}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className="divide-y divide-slate-100 dark:divide-slate-700">
          {rows.length === 0 ? (
            <tr>
              <td colSpan={columns.length} className="px-4 py-10 text-center text-slate-400">
                {empty}
              </td>
            </tr>
          ) : (
            <>
              {before > 0 && (
                <tr aria-hidden="true" style={{ height: before }}>
                  <td colSpan={columns.length} />
                </tr>
              )}
              {items.map((item) => {
                const row = rows[item.index];
                return (
                  <tr
                    key={rowKey(row)}
                    data-index={item.index}
                    ref={measure}
                    className={`text-slate-700 dark:text-slate-200 ${rowClassName ? rowClassName(row) : ""}`}
                  >
                    {renderCells(row)}
                  </tr>
                );
              })}
              {after > 0 && (
                <tr aria-hidden="true" style={{ height: after }}>
                  <td colSpan={columns.length} />
                </tr>
              )}
            </>
          )}
        </tbody>
      </table>
    </div>
  );
}
