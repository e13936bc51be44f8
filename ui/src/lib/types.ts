// Records the pages receive from the command service, in their JSON form.

/** The signed-in user: the login reply as received; the shell relies on id, username and role. */
export interface User {
  id: number;
  username: string;
  role: string;
  base_salary?: number;
  telegram_id?: string | null;
  /** @remoteOnly */
  company_id?: string | null;
  [key: string]: unknown;
}

export interface RpcRequest {
  command: string;
  payload?: unknown;
  companyId: string;
}

export interface RpcReply<T = unknown> {
  success?: boolean;
  data?: T;
  error?: string;
}
