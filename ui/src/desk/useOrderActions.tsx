import { Check, Pencil, Printer, Send, Trash2, type LucideIcon } from "lucide-react";
import { useState } from "react";
import { useSingleFlight } from "../components/useSingleFlight";
import { ConfirmDialog } from "../dialogs/ConfirmDialog";
import { OrderEditModal } from "../dialogs/OrderEditModal";
import { SendToPrintModal } from "../dialogs/SendToPrintModal";
import { RpcClient } from "../lib/RpcClient";
import { OrderStatus } from "../lib/vocabulary";
import { canComplete, canDelete, canSendToPrint } from "./rowRules";
import type { User } from "../lib/types";
import { Button } from "../components/Button";

interface OrderActionsOptions {
  printers: User[];
  reloadActive: () => Promise<void>;
  /** The desk's full loading, after a printer quick-add. */
  reloadAll: () => Promise<void>;
  /** Where a failure is shown: the desk's result card, as an error. */
  showError: (message: string) => void;
  /** Where a failed printer quick-add is shown: the message box, or the desk's toast (dealer desk). */
  quickAddFailure?: "alert" | "toast";
}

type Pending = { kind: "complete" | "delete"; orderId: number };

/**
 * The row actions every desk shares: completion and delete behind their
 * confirmation, the edit dialog and send-to-print. Returns the openers and
 * the dialogs to place in the screen.
 */
export function useOrderActions({ printers, reloadActive, reloadAll, showError, quickAddFailure = "alert" }: OrderActionsOptions) {
  const [pending, setPending] = useState<Pending | null>(null);
  const flight = useSingleFlight();
  const [editId, setEditId] = useState<number | null>(null);
  const [printId, setPrintId] = useState<number | null>(null);

  const confirm = () =>
    flight.run(async () => {
      if (!pending) return;
      try {
        if (pending.kind === "complete") {
          await RpcClient("update_order_status", { orderId: pending.orderId, status: OrderStatus.completedAtDesk, reasonForRework: null, printerId: null });
        } else {
          await RpcClient("delete_order", { id: pending.orderId });
        }
        await reloadActive();
        setPending(null);
      } catch (error) {
        showError(`Xato: ${String(error)}`);
      }
    });

  const dialogs = (
    <>
      <ConfirmDialog
        show={pending !== null}
        type={pending?.kind === "complete" ? "confirm" : "delete"}
        title={pending?.kind === "complete" ? "Yakunlash" : "Buyurtmani o'chirish"}
        message={pending?.kind === "complete" ? "Ushbu buyurtmani yakunlangan deb belgilaysizmi?" : "Bu amalni orqaga qaytarib bo'lmaydi!"}
        busy={flight.busy}
        onConfirm={confirm}
        onCancel={() => setPending(null)}
      />
      {editId !== null && (
        <OrderEditModal
          orderId={editId}
          onClose={() => setEditId(null)}
          onSaved={() => {
            setEditId(null);
            void reloadActive();
          }}
        />
      )}
      <SendToPrintModal
        show={printId !== null}
        orderId={printId ?? 0}
        printers={printers}
        onClose={() => setPrintId(null)}
        onSent={() => {
          setPrintId(null);
          void reloadActive();
        }}
        onPrinterCreated={reloadAll}
        onSendFailed={showError}
        onQuickAddFailed={(message) => (quickAddFailure === "toast" ? showError(message) : window.alert(message))}
      />
    </>
  );

  return {
    askComplete: (orderId: number) => setPending({ kind: "complete", orderId }),
    askDelete: (orderId: number) => setPending({ kind: "delete", orderId }),
    edit: (orderId: number) => setEditId(orderId),
    sendToPrint: (orderId: number) => setPrintId(orderId),
    dialogs,
  };
}

interface RowButtonProps {
  title: string;
  icon: LucideIcon;
  onClick: () => void;
  tone?: "indigo" | "emerald" | "rose" | "slate" | "amber";
}

const tones = {
  indigo: "text-indigo-600 hover:bg-indigo-50 dark:text-indigo-400 dark:hover:bg-indigo-900/30",
  emerald: "text-emerald-700 hover:bg-emerald-50 dark:text-emerald-400 dark:hover:bg-emerald-900/30",
  rose: "text-rose-600 hover:bg-rose-50 dark:text-rose-400 dark:hover:bg-rose-900/30",
  slate: "text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800",
  amber: "text-amber-700 hover:bg-amber-50 dark:text-amber-400 dark:hover:bg-amber-900/30",
};

/** An icon button of a row, named by its tooltip. */
export function RowButton({ title, icon: Icon, onClick, tone = "slate" }: RowButtonProps) {
  return (
    <Button variant="plain" type="button" title={title} aria-label={title} onClick={onClick} className={`rounded-lg p-1.5 ${tones[tone]}`}>
      <Icon className="h-4 w-4" />
    </Button>
  );
}

export const rowIcons = { print: Printer, edit: Pencil, send: Send, complete: Check, remove: Trash2 };

/** The workflow buttons every desk's row ends with: send to print, complete and delete, each where the row's status and the user's role allow it. */
export function WorkflowRowButtons({
  row,
  role,
  actions,
}: {
  row: { id: number; status: string };
  role: string;
  actions: ReturnType<typeof useOrderActions>;
}) {
  return (
    <>
      {canSendToPrint(row.status, role) && (
        <RowButton title="Pechatga yuborish / Tasdiqlash" icon={rowIcons.send} tone="amber" onClick={() => actions.sendToPrint(row.id)} />
      )}
      {canComplete(row.status) && (
        <RowButton title="Yakunlash" icon={rowIcons.complete} tone="emerald" onClick={() => actions.askComplete(row.id)} />
      )}
      {canDelete(role) && <RowButton title="O'chirish" icon={rowIcons.remove} tone="rose" onClick={() => actions.askDelete(row.id)} />}
    </>
  );
}
