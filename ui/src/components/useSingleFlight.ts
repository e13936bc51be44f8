import { useCallback, useRef, useState } from "react";

/**
 * Runs one write at a time: a click while the last one is still on its way
 * is ignored, so a double click never sends a command twice. `busy` is for
 * disabling the button meanwhile.
 */
export function useSingleFlight() {
  const running = useRef(false);
  const [busy, setBusy] = useState(false);
  const run = useCallback(async (work: () => Promise<void>) => {
    if (running.current) return;
    running.current = true;
    setBusy(true);
    try {
      await work();
    } finally {
      running.current = false;
      setBusy(false);
    }
  }, []);
  return { busy, run };
}
