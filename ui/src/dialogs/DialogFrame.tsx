import { X } from "lucide-react";
import type { ReactNode } from "react";
import type { Layer } from "../lib/layers";
import { Backdrop } from "./Backdrop";
import { useDialogFocus } from "./useDialogFocus";
import { Button } from "../components/Button";

/** The colours of a notice's round badge. */
export type BadgeTone = "rose" | "emerald" | "indigo";

const badgeTones: Record<BadgeTone, string> = {
  rose: "bg-rose-100 text-rose-600 dark:bg-rose-900/40 dark:text-rose-400",
  emerald: "bg-emerald-100 text-emerald-600 dark:bg-emerald-900/40 dark:text-emerald-400",
  indigo: "bg-indigo-100 text-indigo-600 dark:bg-indigo-900/40 dark:text-indigo-400",
};

interface DialogFrameProps {
  /** Id of the heading, which names the dialog. */
  titleId: string;
  title: ReactNode;
  icon?: ReactNode;
  /** Without it the dialog has no × in its corner, and Esc presses its data-cancel button. */
  onClose?: () => void;
  /**
   * "form": the heading row (icon, title, ×) above the content; "notice": a
   * centred card with the icon in a round badge over the title; "sheet": the
   * heading row on a rule, the content edge to edge (it pads itself).
   */
  look?: "form" | "notice" | "sheet";
  /** The notice's badge colour. */
  tone?: BadgeTone;
  /** Where it stands in the page's stacking scale. */
  layer?: Layer;
  role?: "dialog" | "alertdialog";
  /** Width, height and overflow of the panel. */
  panelClassName?: string;
  /** Attributes a caller or its tests read (data-look). */
  panelData?: Record<`data-${string}`, string>;
  children: ReactNode;
}

const panelBase = "w-full rounded-2xl outline-none bg-white shadow-xl dark:bg-slate-800";

/** The dimmed backdrop, the panel and its heading that every dialog shares, with the dialogs' keyboard. */
export function DialogFrame(props: DialogFrameProps) {
  const { titleId, title, icon, onClose, look = "form", tone = "indigo", layer = "dialog", role = "dialog", panelClassName = "max-w-md", panelData, children } = props;
  const keys = useDialogFocus<HTMLDivElement>(onClose);
  const close = onClose && (
    <Button
      variant="plain"
      type="button"
      onClick={onClose}
      aria-label="Yopish"
      className="shrink-0 rounded-lg p-1.5 text-slate-500 hover:bg-slate-100 hover:text-slate-600 dark:hover:bg-slate-700 dark:text-slate-400"
    >
      <X className="h-5 w-5" />
    </Button>
  );

  return (
    <Backdrop layer={layer} className="bg-slate-900/60 p-4">
      {look === "notice" ? (
        <div role={role} aria-modal="true" aria-labelledby={titleId} {...panelData} {...keys} className={`${panelBase} p-6 text-center ${panelClassName}`}>
          <div className={`mx-auto mb-4 flex h-14 w-14 items-center justify-center rounded-full ${badgeTones[tone]}`}>{icon}</div>
          <h3 id={titleId} className="mb-2 text-lg font-bold text-slate-900 dark:text-white">
            {title}
          </h3>
          {children}
        </div>
      ) : (
        <div
          role={role}
          aria-modal="true"
          aria-labelledby={titleId}
          {...panelData}
          {...keys}
          className={`${panelBase} ${look === "sheet" ? "flex flex-col overflow-hidden" : "p-6"} ${panelClassName}`}
        >
          <div
            className={`flex items-start justify-between gap-3 ${look === "sheet" ? "border-b border-slate-200 px-6 py-4 dark:border-slate-700" : "mb-4"}`}
          >
            <h3 id={titleId} className="flex min-w-0 items-center gap-2 text-lg font-bold text-slate-900 dark:text-white">
              {icon && <span className="shrink-0 text-indigo-600 dark:text-indigo-400">{icon}</span>}
              <span className="min-w-0 [overflow-wrap:anywhere]">{title}</span>
            </h3>
            {close}
          </div>
          {children}
        </div>
      )}
    </Backdrop>
  );
}
