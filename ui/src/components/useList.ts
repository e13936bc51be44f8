import { useCallback, useState } from "react";
import type { CommandArgs, ListCommand, ListRow } from "../lib/commands";
import { RpcClient } from "../lib/RpcClient";
import { useEffectAfterPaint } from "./useEffectAfterPaint";

/**
 * A screen's list: loaded once the opened screen is drawn, and on `reload`.
 * A failed load goes to the console only and leaves the list as it was.
 */
export function useList<C extends ListCommand>(command: C, payload?: CommandArgs<C>) {
  const [rows, setRows] = useState<ListRow<C>[]>([]);
  const key = payload === undefined ? "" : JSON.stringify(payload);
  const reload = useCallback(async () => {
    try {
      const list: unknown = await RpcClient(command, key === "" ? undefined : JSON.parse(key));
      setRows(Array.isArray(list) ? list : []);
    } catch (error) {
      console.error(error);
    }
  }, [command, key]);
  useEffectAfterPaint(() => {
    void reload();
  }, [reload]);
  return { rows, reload };
}
