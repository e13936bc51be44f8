import { json, stubFetch, type SentRequest } from "./fakeFetch";

type Handler = (payload: Record<string, unknown>) => unknown | Promise<unknown>;

export class Refusal {
  constructor(readonly error: string) {}
}

/**
 * Stubs the command service: each command answers from `handlers` (a value,
 * a Refusal, or a promise of either); an unlisted command answers null.
 * Returns the commands sent, in order.
 */
export function fakeRpc(handlers: Record<string, unknown | Handler>) {
  const sent: SentRequest[] = stubFetch(async (request) => {
    const { command, payload } = request.body as { command: string; payload?: Record<string, unknown> };
    const h = handlers[command];
    const value = typeof h === "function" ? await (h as Handler)(payload ?? {}) : h ?? null;
    if (value instanceof Refusal) return json({ success: false, error: value.error });
    return json({ success: true, data: value });
  });
  return {
    sent,
    commands: () => sent.map((r) => (r.body as { command: string }).command),
    payloads: (command: string) =>
      sent.filter((r) => (r.body as { command: string }).command === command).map((r) => (r.body as { payload?: unknown }).payload),
  };
}
