import { Button } from "../components/Button";

/** The two buttons at the foot of a form dialog: "Bekor qilish" and the dialog's own action. */
export function DialogActions({
  onCancel,
  onConfirm,
  confirmLabel,
  disabled = false,
  className = "flex gap-3",
}: {
  onCancel: () => void;
  onConfirm: () => void;
  confirmLabel: string;
  disabled?: boolean;
  className?: string;
}) {
  return (
    <div className={className}>
      <Button type="button" variant="secondary" cancel onClick={onCancel} className="flex-1 rounded-xl py-2.5 font-semibold">
        Bekor qilish
      </Button>
      <Button type="button" primary onClick={onConfirm} disabled={disabled} className="flex-1 rounded-xl py-2.5 font-semibold disabled:cursor-not-allowed disabled:opacity-50">
        {confirmLabel}
      </Button>
    </div>
  );
}
