import { json, stubFetch } from "./fakeFetch";

export interface SentCommand {
  command: string;
  payload?: unknown;
}

/** What a fake command answers: its data, or a thrown Error's message as the refusal. */
export type CommandAnswer = (payload: unknown) => unknown;

/**
 * Stubs the command service: each command name maps to an answer. An unknown
 * command, or an answer that throws, is refused like the service does. Returns
 * the commands in the order they were sent.
 */
export function fakeService(answers: Record<string, CommandAnswer>): SentCommand[] {
  const sent: SentCommand[] = [];
  stubFetch((request) => {
    const body = request.body as { command: string; payload?: unknown };
    sent.push("payload" in body ? { command: body.command, payload: body.payload } : { command: body.command });
    const answer = answers[body.command];
    if (!answer) return json({ success: false, error: `unknown command ${body.command}` });
    try {
      return json({ success: true, data: answer(body.payload) ?? null });
    } catch (error) {
      return json({ success: false, error: (error as Error).message });
    }
  });
  return sent;
}

export const names = (sent: SentCommand[]) => sent.map((s) => s.command);
