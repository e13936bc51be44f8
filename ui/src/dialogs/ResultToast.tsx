import { CircleCheck, CircleX } from "lucide-react";
import { useEffect, useRef } from "react";
import { Button, dialogButtonShape } from "../components/Button";
import { Backdrop } from "./Backdrop";
import { DialogFrame } from "./DialogFrame";

interface ResultToastProps {
  isOpen: boolean;
  onClose: () => void;
  message: string;
  orderId?: number | null;
  /** "error": a refusal or a failure, drawn as one and kept until it is dismissed. */
  tone?: "success" | "error";
}

export const RESULT_TOAST_MS = 3000;

/**
 * The card a screen shows after an action: a success closes itself 3000 ms
 * after it opens; an error (a refusal, a failed command) keeps its text, has
 * no check mark and no "saved" line, and stays until it is dismissed, taking
 * the keyboard while it is up.
 */
export function ResultToast({ isOpen, onClose, message, orderId, tone = "success" }: ResultToastProps) {
  if (!isOpen) return null;
  if (tone === "error") return <ErrorCard message={message} onClose={onClose} />;
  return <SuccessCard message={message} orderId={orderId} onClose={onClose} />;
}

function ErrorCard({ message, onClose }: { message: string; onClose: () => void }) {
  return (
    <DialogFrame
      look="notice"
      layer="refusal"
      role="alertdialog"
      tone="rose"
      titleId="result-error-title"
      title={<span className="break-words">{message}</span>}
      icon={<CircleX className="h-8 w-8" />}
      onClose={onClose}
      panelClassName="max-w-sm"
      panelData={{ "data-testid": "result-toast", "data-tone": "error" }}
    >
      <Button type="button" primary onClick={onClose} className={`mt-4 w-full ${dialogButtonShape}`}>
        Yopish
      </Button>
    </DialogFrame>
  );
}

function SuccessCard({ message, orderId, onClose }: Omit<ResultToastProps, "isOpen" | "tone">) {
  // The timer belongs to the opening, not to each render's onClose.
  const close = useRef(onClose);
  useEffect(() => {
    close.current = onClose;
  });

  useEffect(() => {
    const timer = window.setTimeout(() => close.current(), RESULT_TOAST_MS);
    return () => window.clearTimeout(timer);
  }, []);

  return (
    <Backdrop layer="result" className="bg-slate-900/50 p-4">
      <div
        role="status"
        data-testid="result-toast"
        data-tone="success"
        className="w-full max-w-sm rounded-2xl bg-white p-6 text-center shadow-xl dark:bg-slate-800"
      >
        <div className="mx-auto mb-4 flex h-16 w-16 items-center justify-center rounded-full bg-emerald-100 text-emerald-700 dark:bg-emerald-900/40 dark:text-emerald-400">
          <CircleCheck className="h-9 w-9" />
        </div>
        <h3 className="mb-3 break-words text-lg font-bold text-slate-900 dark:text-white">{message}</h3>
        {orderId ? (
          <div data-testid="result-toast-order" className="mb-3 rounded-xl bg-slate-50 px-4 py-3 dark:bg-slate-900">
            <p className="text-xs text-slate-500 dark:text-slate-400">Buyurtma ID</p>
            <p className="text-3xl font-bold text-indigo-600 dark:text-indigo-400">#{orderId}</p>
          </div>
        ) : null}
        <p className="text-sm text-slate-500 dark:text-slate-400">Muvaffaqiyatli saqlandi. Oyna o'z-o'zidan yopiladi.</p>
      </div>
    </Backdrop>
  );
}
