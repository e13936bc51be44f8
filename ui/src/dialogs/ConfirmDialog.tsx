import { Check, Trash2 } from "lucide-react";
import { Button, dialogButtonShape } from "../components/Button";
import { DialogFrame } from "./DialogFrame";

/** "delete": the red delete look; "confirm": the green look of a completion. */
export type ConfirmType = "delete" | "confirm";

interface ConfirmDialogProps {
  show: boolean;
  title: string;
  message: string;
  type?: ConfirmType;
  onConfirm: () => void;
  onCancel: () => void;
  /** While set the confirm button is disabled, so a second click cannot run the action twice. */
  busy?: boolean;
  /** The confirm button's text when the look's own ("O'chirish", "Tasdiqlash") does not fit. */
  confirmLabel?: string;
}

/** Asks before a delete or a completion. It never hides itself: the screen's actions do. */
export function ConfirmDialog(props: ConfirmDialogProps) {
  if (!props.show) return null;
  const { title, message, type = "delete", onConfirm, onCancel, busy = false, confirmLabel } = props;
  const isDelete = type === "delete";
  return (
    <DialogFrame
      look="notice"
      layer="confirm"
      titleId="confirm-dialog-title"
      title={title}
      tone={isDelete ? "rose" : "emerald"}
      icon={isDelete ? <Trash2 className="h-7 w-7" data-icon="trash" /> : <Check className="h-7 w-7" data-icon="check" />}
      onClose={onCancel}
      panelData={{ "data-look": isDelete ? "delete" : "confirm" }}
    >
      <p className="mb-6 break-words text-sm text-slate-500 dark:text-slate-400">{message}</p>
      <div className="flex gap-3">
        <Button type="button" variant="secondary" onClick={onCancel} className={`flex-1 ${dialogButtonShape}`}>
          Bekor qilish
        </Button>
        <Button variant={isDelete ? "danger" : "success"} type="button" primary onClick={onConfirm} disabled={busy} className={`flex-1 ${dialogButtonShape}`}>
          {confirmLabel ?? (isDelete ? "O'chirish" : "Tasdiqlash")}
        </Button>
      </div>
    </DialogFrame>
  );
}
