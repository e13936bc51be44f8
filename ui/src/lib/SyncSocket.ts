/**
 * A live connection to a sync service: a socket.io client (Socket.IO protocol
 * 5 over Engine.IO protocol 4, WebSocket transport) to `baseUrl`, whose path
 * names the namespace, as the socket.io client reads it. It connects at once
 * under the path "/socket.io/" and, when the connection drops or cannot be
 * made within 20 s, tries again without a limit: 1 s first, doubling up to
 * 5 s, each delay spread by up to half. The holder subscribes with `on` (the
 * service's events, and "connect" each time the namespace is joined) and calls
 * `disconnect` when its screen goes away.
 *
 * Written for the pages rather than taken from the socket.io client library,
 * whose long-polling transport and emitting side the pages never use but
 * would carry in every download.
 */
export interface SyncConnection {
  on(event: string, handler: (...args: any[]) => void): void;
  disconnect(): void;
}

const PATH = "/socket.io/";
const CONNECT_TIMEOUT_MS = 20_000;
const FIRST_DELAY_MS = 1000;
const LONGEST_DELAY_MS = 5000;
const SPREAD = 0.5;

/** The WebSocket address and the namespace for a base address. */
export function syncAddress(baseUrl: string, base = window.location.href): { url: string; namespace: string } {
  const url = new URL(baseUrl, base);
  const namespace = url.pathname.replace(/\/+$/, "") || "/";
  const scheme = url.protocol === "https:" || url.protocol === "wss:" ? "wss:" : "ws:";
  return { url: `${scheme}//${url.host}${PATH}?EIO=4&transport=websocket`, namespace };
}

/** The wait before reconnection attempt number `attempt` (0 for the first). */
export function reconnectDelay(attempt: number, random: () => number = Math.random): number {
  const ms = FIRST_DELAY_MS * 2 ** Math.min(attempt, 30);
  const r = random();
  const deviation = Math.floor(r * SPREAD * ms);
  return Math.min((Math.floor(r * 10) & 1) === 0 ? ms - deviation : ms + deviation, LONGEST_DELAY_MS);
}

/**
 * The event of one Socket.IO packet (the text after Engine.IO's "4") meant
 * for `namespace`: ["connect"] for a joined namespace, ["refused"] or
 * ["closed"] when the service refuses or ends it, [name, ...args] for an
 * event; null for anything else.
 */
export function readPacket(packet: string, namespace: string): [string, ...unknown[]] | null {
  const type = packet[0];
  let rest = packet.slice(1);
  let target = "/";
  if (rest.startsWith("/")) {
    const comma = rest.indexOf(",");
    target = comma < 0 ? rest : rest.slice(0, comma);
    rest = comma < 0 ? "" : rest.slice(comma + 1);
  }
  if (target !== namespace) return null;
  if (type === "0") return ["connect"];
  if (type === "1") return ["closed"];
  if (type === "4") return ["refused"];
  if (type !== "2") return null;
  let data: unknown;
  try {
    data = JSON.parse(rest.replace(/^\d+/, ""));
  } catch {
    return null;
  }
  return Array.isArray(data) && typeof data[0] === "string" ? (data as [string, ...unknown[]]) : null;
}

export function SyncSocket(baseUrl: string): SyncConnection {
  const { url, namespace } = syncAddress(baseUrl);
  const handlers = new Map<string, ((...args: any[]) => void)[]>();
  let socket: WebSocket | null = null;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let attempts = 0;
  let stopped = false;

  const emit = ([event, ...args]: [string, ...unknown[]]) => {
    for (const handler of handlers.get(event) ?? []) handler(...args);
  };

  // Closes the current socket; unless `retry` is false, tries again later.
  const drop = (retry: boolean) => {
    clearTimeout(timer);
    if (socket) {
      socket.onopen = socket.onmessage = socket.onclose = socket.onerror = null;
      socket.close();
      socket = null;
    }
    if (retry && !stopped) timer = setTimeout(open, reconnectDelay(attempts++));
  };

  // The service must ping within its interval plus its time-out, or the
  // connection counts as lost.
  const expectPing = (ms: number) => {
    clearTimeout(timer);
    timer = setTimeout(() => drop(true), ms);
  };

  function open() {
    let pingWindow = CONNECT_TIMEOUT_MS;
    try {
      socket = new WebSocket(url);
    } catch {
      drop(true);
      return;
    }
    expectPing(CONNECT_TIMEOUT_MS);
    socket.onclose = socket.onerror = () => drop(true);
    socket.onmessage = ({ data }) => {
      if (typeof data !== "string") return;
      const kind = data[0];
      if (kind === "0") {
        try {
          const open = JSON.parse(data.slice(1));
          pingWindow = Number(open.pingInterval) + Number(open.pingTimeout) || pingWindow;
        } catch {
          // A handshake without figures keeps the connection time-out.
        }
        socket?.send(namespace === "/" ? "40" : `40${namespace},`);
      } else if (kind === "2") {
        expectPing(pingWindow);
        socket?.send("3");
      } else if (kind === "1") {
        drop(true);
      } else if (kind === "4") {
        const event = readPacket(data.slice(1), namespace);
        if (!event) return;
        if (event[0] === "connect") {
          attempts = 0;
          expectPing(pingWindow);
        }
        // A namespace the service refuses or ends stays closed, as the
        // socket.io client leaves it.
        if (event[0] === "refused" || event[0] === "closed") drop(false);
        else emit(event);
      }
    };
  }

  open();
  return {
    on(event, handler) {
      handlers.set(event, [...(handlers.get(event) ?? []), handler]);
    },
    disconnect() {
      stopped = true;
      drop(false);
    },
  };
}
