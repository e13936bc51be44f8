import { Check } from "lucide-react";

/** The desks' "Buyurtmani Tasdiqlash": saves the order in the form. */
export function SaveOrderButton({ onSave, disabled }: { onSave: () => void; disabled: boolean }) {
  return (
    <button
      type="button"
      onClick={onSave}
      disabled={disabled}
      className="flex items-center justify-center gap-2 rounded-xl bg-indigo-600 px-6 py-3 font-semibold text-white shadow-md shadow-indigo-500/30 hover:bg-indigo-700 disabled:cursor-not-allowed disabled:opacity-50"
    >
      <Check className="h-5 w-5" /> Buyurtmani Tasdiqlash
    </button>
  );
}
