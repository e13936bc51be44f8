import type { CommandArgs, CommandName, CommandReply, CommandWithoutArgs } from "./commands";
import { settings } from "./settings";
import { TenantId } from "./TenantId";
import type { RpcReply, RpcRequest } from "./types";

/** The payload may be left out only where every key is optional. */
type PayloadOf<C extends CommandName> = C extends CommandWithoutArgs ? [payload?: CommandArgs<C>] : [payload: CommandArgs<C>];

/**
 * Runs one command on the command service; the command and its arguments are
 * typed by the command map (commands.ts). The HTTP status is deliberately
 * not looked at: the service answers refusals with a JSON envelope under any
 * status, and only its "success" decides. Parse, network and type errors of
 * the web view reach the caller unchanged.
 */
export async function RpcClient<C extends CommandName>(command: C, ...payload: PayloadOf<C>): Promise<CommandReply<C>>;
// For wrappers generic over the command, where PayloadOf cannot be decided yet.
export async function RpcClient<C extends CommandWithoutArgs>(command: C, payload?: CommandArgs<C>): Promise<CommandReply<C>>;
export async function RpcClient<C extends CommandName>(command: C, payload: CommandArgs<C>): Promise<CommandReply<C>>;
export async function RpcClient(command: string, payload?: object): Promise<unknown> {
  const companyId = TenantId();
  const request: RpcRequest =
    payload === undefined ? { command, companyId } : { command, payload, companyId };
  const response = await fetch(`${settings.rpcServerUrl}/api/rpc`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "x-company-id": companyId },
    body: JSON.stringify(request),
  });
  const reply = (await response.json()) as RpcReply;
  if (reply.success !== true) {
    throw new Error(reply.error ?? "");
  }
  return reply.data;
}
