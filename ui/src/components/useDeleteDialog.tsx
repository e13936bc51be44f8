import { useState } from "react";
import { ConfirmDialog } from "../dialogs/ConfirmDialog";
import { RpcClient } from "../lib/RpcClient";
import { useSingleFlight } from "./useSingleFlight";

interface DeleteDialogOptions {
  /** The delete command; it is sent with {id}. */
  command: string;
  title: string;
  message: string;
  /** Runs after a successful delete, before the dialog hides. */
  reload: () => Promise<void>;
}

/**
 * A list screen's delete: `ask(id)` opens the confirmation; confirmed, the
 * command is sent, the list reloads and the dialog hides. A refusal shows
 * "Xatolik: " and the error in the message box and keeps the dialog open.
 */
export function useDeleteDialog({ command, title, message, reload }: DeleteDialogOptions) {
  const [target, setTarget] = useState<number | null>(null);
  const { busy, run } = useSingleFlight();

  const confirm = () =>
    run(async () => {
      if (target === null) return;
      try {
        await RpcClient(command, { id: target });
      } catch (error) {
        console.error(error);
        window.alert(`Xatolik: ${String(error)}`);
        return;
      }
      await reload();
      setTarget(null);
    });

  const element = (
    <ConfirmDialog
      show={target !== null}
      title={title}
      message={message}
      busy={busy}
      onConfirm={() => void confirm()}
      onCancel={() => setTarget(null)}
    />
  );
  return { ask: (id: number) => setTarget(id), element };
}
