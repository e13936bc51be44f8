import { Trash2 } from "lucide-react";
import { useState } from "react";
import { ConfirmDialog } from "../dialogs/ConfirmDialog";
import type { DeleteCommand } from "../lib/commands";
import { RpcClient } from "../lib/RpcClient";
import { useSingleFlight } from "./useSingleFlight";
import { Button } from "./Button";

interface DeleteDialogOptions {
  /** The delete command; it is sent with {id}. */
  command: DeleteCommand;
  title: string;
  message: string;
  /** Runs after a successful delete, before the dialog hides. */
  reload: () => Promise<void>;
}

/**
 * A list screen's delete: `ask(id)` (or the row's `button(id)`) opens the confirmation; confirmed, the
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
  const ask = (id: number) => setTarget(id);
  const button = (id: number) => (
    <Button
      variant="plain"
      type="button"
      title="O'chirish"
      aria-label="O'chirish"
      onClick={() => ask(id)}
      className="rounded-lg p-2 text-rose-600 hover:bg-rose-50 dark:text-rose-400 dark:hover:bg-rose-900/30"
    >
      <Trash2 className="h-4 w-4" />
    </Button>
  );
  return { ask, button, element };
}
