import type { LucideIcon } from "lucide-react";

interface PlaceholderScreenProps {
  label: string;
  icon: LucideIcon;
}

/** Stands in for a screen that is not built yet: its name and nothing else. */
export function PlaceholderScreen({ label, icon: Icon }: PlaceholderScreenProps) {
  return (
    <section
      data-testid="placeholder-screen"
      className="flex min-h-64 flex-col items-center justify-center gap-3 rounded-2xl border border-dashed border-slate-300 bg-white p-10 text-slate-400 dark:border-slate-700 dark:bg-slate-900"
    >
      <Icon className="h-10 w-10" />
      <h2 className="text-lg font-semibold text-slate-600 dark:text-slate-300">{label}</h2>
    </section>
  );
}
