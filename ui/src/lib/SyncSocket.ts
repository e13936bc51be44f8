import { io, type Socket } from "socket.io-client";

/**
 * A live connection to a sync service at `baseUrl`, with the client's default
 * options (path "/socket.io", immediate connect, unlimited reconnection). The
 * holder subscribes with `on` and calls `disconnect` when its screen goes away.
 */
export function SyncSocket(baseUrl: string): Socket {
  return io(baseUrl);
}
