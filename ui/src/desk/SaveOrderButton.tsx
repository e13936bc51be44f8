import { Check } from "lucide-react";
import { Button } from "../components/Button";

/** The desks' "Buyurtmani Tasdiqlash": saves the order in the form. */
export function SaveOrderButton({ onSave, disabled }: { onSave: () => void; disabled: boolean }) {
  return (
    <Button
      type="button"
      onClick={onSave}
      disabled={disabled}
      className="flex items-center justify-center gap-2 rounded-xl px-6 py-3 font-semibold shadow-md shadow-indigo-500/30 disabled:cursor-not-allowed disabled:opacity-50"
    >
      <Check className="h-5 w-5" /> Buyurtmani Tasdiqlash
    </Button>
  );
}
