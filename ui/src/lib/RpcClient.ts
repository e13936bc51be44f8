import { settings } from "./settings";
import { TenantId } from "./TenantId";
import type { RpcReply, RpcRequest } from "./types";

/**
 * Runs one command on the command service. The HTTP status is deliberately
 * not looked at: the service answers refusals with a JSON envelope under any
 * status, and only its "success" decides. Parse, network and type errors of
 * the web view reach the caller unchanged.
 */
export async function RpcClient<T = unknown>(command: string, payload?: object): Promise<T> {
  const companyId = TenantId();
  const request: RpcRequest =
    payload === undefined ? { command, companyId } : { command, payload, companyId };
  const response = await fetch(`${settings.rpcServerUrl}/api/rpc`, {
    method: "POST",
    headers: { "Content-Type": "application/json", "x-company-id": companyId },
    body: JSON.stringify(request),
  });
  const reply = (await response.json()) as RpcReply<T>;
  if (reply.success !== true) {
    throw new Error(reply.error ?? "");
  }
  return reply.data as T;
}
