import { useEffectAfterPaint } from "../components/useEffectAfterPaint";
import { settings } from "../lib/settings";
import { SyncSocket } from "../lib/SyncSocket";

/** Reloads the active orders whenever sync service A reports a status change; closes with the screen. */
export function useLiveReload(reloadActive: () => void) {
  useEffectAfterPaint(() => {
    const socket = SyncSocket(settings.syncServiceAUrl);
    socket.on("connect", () => console.log("Connected to sync server"));
    socket.on("status_changed", (event: unknown) => {
      console.log("Real-time status updated:", event);
      reloadActive();
    });
    return () => {
      socket.disconnect();
    };
  }, [reloadActive]);
}
