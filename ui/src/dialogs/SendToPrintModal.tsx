import { Printer } from "lucide-react";
import { useState } from "react";
import type { User } from "../lib/types";
import { useSingleFlight } from "../components/useSingleFlight";
import { RpcClient } from "../lib/RpcClient";
import { settings } from "../lib/settings";
import { OrderStatus, Role } from "../lib/vocabulary";
import { DialogActions } from "./DialogActions";
import { DialogFrame } from "./DialogFrame";
import { Button } from "../components/Button";
import { Input, Select } from "../components/Field";

interface SendToPrintModalProps {
  show: boolean;
  orderId: number;
  /** The users whose role is exactly "pechatchi", from the desk's last get_users. */
  printers: User[];
  onClose: () => void;
  /** The order went to print: the desk hides the dialog and reloads its active orders. */
  onSent: () => void;
  /** A printer was created: the desk reloads its lists (awaited before the new printer is selected). */
  onPrinterCreated: () => Promise<void>;
  /** A failed hand-over: shown in the desk's ResultToast. */
  onSendFailed: (message: string) => void;
  /** A failed quick-add: the message box or the desk's ResultToast, as the desk decides. */
  onQuickAddFailed: (message: string) => void;
}

/** Hands an order to a printer, with a quick way to create a printer account. */
export function SendToPrintModal(props: SendToPrintModalProps) {
  const { show, orderId, printers, onClose, onSent, onPrinterCreated, onSendFailed, onQuickAddFailed } = props;
  const [selected, setSelected] = useState("");
  const [formOpen, setFormOpen] = useState(false);
  const [username, setUsername] = useState("");
  const [telegramId, setTelegramId] = useState("");
  const sending = useSingleFlight();
  const adding = useSingleFlight();

  // Each opening for an order starts with no printer chosen and the quick-add form shut, set while drawing.
  const opening = show ? orderId : null;
  const [openedFor, setOpenedFor] = useState<number | null>(null);
  if (opening !== openedFor) {
    setOpenedFor(opening);
    if (opening !== null) {
      setSelected("");
      setFormOpen(false);
    }
  }

  if (!show) return null;

  const addPrinter = () =>
    adding.run(async () => {
      if (username === "") return;
      try {
        const id = await RpcClient("create_user", {
          username,
          passwordHash: settings.printerDefaultPassword,
          role: Role.printer,
          baseSalary: 0,
          telegramId: telegramId === "" ? null : telegramId,
        });
        await onPrinterCreated();
        setSelected(String(id));
        setFormOpen(false);
        setUsername("");
        setTelegramId("");
      } catch (error) {
        onQuickAddFailed(`Xato: ${String(error)}`);
      }
    });

  const send = () =>
    sending.run(async () => {
      try {
        await RpcClient("update_order_status", {
          orderId,
          status: OrderStatus.sentToPrint,
          reasonForRework: null,
          printerId: selected === "" ? null : Number.parseInt(selected, 10),
        });
      } catch (error) {
        onSendFailed(`Xato: ${String(error)}`);
        return;
      }
      onSent();
    });


  return (
    <DialogFrame titleId="send-to-print-title" title="Pechatga yuborish" icon={<Printer className="h-5 w-5" />}>
      <div className="mb-2 flex items-center justify-between gap-2">
        <span className="text-sm font-medium text-slate-700 dark:text-slate-200">Mas'ul shaxsni tanlang (Pechatchi)</span>
        <Button
          variant="plain"
          type="button"
          onClick={() => setFormOpen((open) => !open)}
          className="shrink-0 text-sm font-semibold text-indigo-600 hover:underline dark:text-indigo-400"
        >
          {formOpen ? "Bekor qilish" : "+ Yangi pechatchi"}
        </Button>
      </div>
      {formOpen ? (
        <div className="mb-6 space-y-2">
          <Input
            type="text"
            value={username}
            placeholder="Ismi (Username)"
            onChange={(e) => setUsername(e.target.value)}
            className="w-full"
          />
          <Input
            type="text"
            value={telegramId}
            placeholder="Telegram ID (ixtiyoriy, masalan 123456)"
            onChange={(e) => setTelegramId(e.target.value)}
            className="w-full"
          />
          <Button
            variant="success"
            type="button"
            onClick={() => void addPrinter()}
            disabled={username === "" || adding.busy}
            className="w-full rounded-xl py-2 text-sm font-semibold disabled:cursor-not-allowed disabled:opacity-50"
          >
            Qo'shish va Tanlash
          </Button>
        </div>
      ) : (
        <Select value={selected} onChange={(e) => setSelected(e.target.value)} className="mb-6 w-full">
          <option value="">-- Pechatchi yo'q --</option>
          {printers.map((p) => (
            <option key={p.id} value={String(p.id)}>
              {p.username}
            </option>
          ))}
        </Select>
      )}
      <DialogActions onCancel={onClose} onConfirm={() => void send()} confirmLabel="Yuborish" disabled={sending.busy} />
    </DialogFrame>
  );
}
