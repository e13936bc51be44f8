import { useCallback, useMemo, useState } from "react";
import { ResultToast } from "../dialogs/ResultToast";

/** What a screen tells its result card: a success (closes itself) or a refusal or failure (stays). */
export interface Toast {
  show: (message: string, orderId?: number) => void;
  fail: (message: string) => void;
}

/** A screen's ResultToast: show(message, orderId?), fail(message), and the element to place. */
export function useToast() {
  const [toast, setToast] = useState<{ message: string; orderId?: number; tone: "success" | "error" } | null>(null);
  const show = useCallback((message: string, orderId?: number) => setToast({ message, orderId, tone: "success" }), []);
  const fail = useCallback((message: string) => setToast({ message, tone: "error" }), []);
  const close = useCallback(() => setToast(null), []);
  const element = (
    <ResultToast isOpen={toast !== null} onClose={close} message={toast?.message ?? ""} orderId={toast?.orderId} tone={toast?.tone} />
  );
  const api: Toast = useMemo(() => ({ show, fail }), [show, fail]);
  return { ...api, api, element };
}
