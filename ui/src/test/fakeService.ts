import { vi } from "vitest";
import { json } from "./fakeFetch";

export interface SentCommand {
  command: string;
  payload?: Record<string, unknown>;
}

/** A command's answer: its data, or a thrown Error for a refusal; it may wait. */
export type Handler = (payload: Record<string, unknown> | undefined) => unknown;

/**
 * Stubs fetch with a command service that answers by command name (an
 * unknown command gets an empty list) and, for any other address, with
 * `other` (the rate feed). Returns the commands in the order sent.
 */
export function fakeService(handlers: Record<string, Handler>, other: () => Response | Promise<Response> = () => new Response("[]")) {
  const sent: SentCommand[] = [];
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init?: RequestInit) => {
      if (!String(url).endsWith("/api/rpc")) return other();
      const body = JSON.parse(String(init?.body)) as SentCommand;
      sent.push({ command: body.command, payload: body.payload });
      const handler = handlers[body.command];
      if (!handler) return json({ success: true, data: [] });
      try {
        return json({ success: true, data: (await handler(body.payload)) ?? null });
      } catch (error) {
        return json({ success: false, error: (error as Error).message });
      }
    }),
  );
  return sent;
}

/** A promise with its resolve at hand, for a command kept waiting. */
export function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
