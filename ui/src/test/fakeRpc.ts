import { json, stubFetch, type SentRequest } from "./fakeFetch";

type Handler = (payload: Record<string, unknown>) => unknown | Promise<unknown>;

export class Refusal {
  constructor(readonly error: string) {}
}

/**
 * Stubs the command service: each command answers from `handlers` (a value,
 * a Refusal, or a promise of either); an unlisted command answers null.
 * Requests to any other address (the rate feed) get `other`'s response.
 * Returns the commands sent, in order.
 */
export function fakeRpc(handlers: Record<string, unknown | Handler>, other?: (request: SentRequest) => Response | Promise<Response>) {
  const all: SentRequest[] = stubFetch(async (request) => {
    if (other && !request.url.endsWith("/api/rpc")) return other(request);
    const { command, payload } = request.body as { command: string; payload?: Record<string, unknown> };
    const h = handlers[command];
    const value = typeof h === "function" ? await (h as Handler)(payload ?? {}) : h ?? null;
    if (value instanceof Refusal) return json({ success: false, error: value.error });
    return json({ success: true, data: value });
  });
  const calls = () =>
    all.filter((r) => r.url.endsWith("/api/rpc")).map((r) => r.body as { command: string; payload?: unknown });
  return {
    sent: all,
    commands: () => calls().map((c) => c.command),
    payloads: (command: string) => calls().filter((c) => c.command === command).map((c) => c.payload),
  };
}
