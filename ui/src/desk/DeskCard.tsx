import type { LucideIcon } from "lucide-react";
import type { ReactNode } from "react";

interface DeskCardProps {
  icon: LucideIcon;
  title: string;
  subtitle?: string;
  /** Controls at the heading's right (the dealer desk's currency switch). */
  aside?: ReactNode;
  children: ReactNode;
}

/** A desk's new-order card: its heading, then the fields one under another. */
export function DeskCard({ icon: Icon, title, subtitle, aside, children }: DeskCardProps) {
  return (
    <section className="rounded-2xl border border-slate-200 bg-white p-4 shadow-sm dark:border-slate-800 dark:bg-slate-900 md:p-5">
      <div className="mb-4 flex flex-wrap items-start justify-between gap-3">
        <div>
          <h2 className="flex items-center gap-2 text-lg font-bold text-slate-900 dark:text-white">
            <Icon className="h-5 w-5 text-indigo-600 dark:text-indigo-400" />
            {title}
          </h2>
          {subtitle && <p className="text-sm text-slate-500 dark:text-slate-400">{subtitle}</p>}
        </div>
        {aside}
      </div>
      <div className="space-y-4">{children}</div>
    </section>
  );
}
