import { useCallback, useState } from "react";
import { ResultToast } from "../dialogs/ResultToast";

/** A desk's ResultToast: show(message, orderId?) and the element to place. */
export function useToast() {
  const [toast, setToast] = useState<{ message: string; orderId?: number } | null>(null);
  const show = useCallback((message: string, orderId?: number) => setToast({ message, orderId }), []);
  const close = useCallback(() => setToast(null), []);
  const element = <ResultToast isOpen={toast !== null} onClose={close} message={toast?.message ?? ""} orderId={toast?.orderId} />;
  return { show, element };
}
