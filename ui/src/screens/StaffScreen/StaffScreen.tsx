import { Banknote, History, Pencil, Shield, Trash2, UserPlus, X } from "lucide-react";
import { useCallback, useRef, useState, type FormEvent } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { flushSync } from "react-dom";
import { AmountField } from "../../components/AmountField";
import { useSingleFlight } from "../../components/useSingleFlight";
import { labelClass, panelClass } from "../../components/formStyles";
import { ConfirmDialog } from "../../dialogs/ConfirmDialog";
import type { EmployeePayment } from "../../lib/adminRecords";
import { amountValue } from "../../lib/amount";
import { grouped } from "../../lib/format";
import type { CommandArgs } from "../../lib/commands";
import { RpcClient } from "../../lib/RpcClient";
import type { User } from "../../lib/types";
import { Role } from "../../lib/vocabulary";
import { HistoryDialog, PaymentDialog, SalaryDialog } from "./StaffDialogs";
import { Button } from "../../components/Button";
import { Input } from "../../components/Field";
import { JoinedWords } from "../../components/JoinedWords";

export const ROLE_SUGGESTIONS = [
  "Menejer",
  "Pechatchi",
  "Printer",
  "Dizayner",
  "Admin",
  "Tozalik xodimi",
  "Povar",
  "Qoravul",
  "Ustanovkachi",
  "Tayyorlovchi",
  "Xaydovchi",
  "Poligrafiya",
  "Lazerchi",
  "Tigelchi",
  "Reschik",
];

// The screens compare roles exactly, so a suggestion that names one of their
// roles stores that role's own text; every other role is stored as written.
const SHELL_ROLE_OF_SUGGESTION = new Map<string, string>([
  ["Admin", Role.admin],
  ["Dizayner", Role.designer],
  ["Pechatchi", Role.printer],
]);

/** The role text an account is saved with. */
export function storedRole(role: string): string {
  return SHELL_ROLE_OF_SUGGESTION.get(role) ?? role;
}

const DEFAULT_ROLE = "menejer";

interface AccountForm {
  username: string;
  password: string;
  role: string;
  telegramId: string;
  baseSalary: string;
}

const emptyForm: AccountForm = { username: "", password: "", role: DEFAULT_ROLE, telegramId: "", baseSalary: "" };

type Dialog =
  | { kind: "salary"; user: User; value: string }
  | { kind: "payment"; user: User }
  | { kind: "history"; user: User }
  | null;

const failed = (error: unknown) => window.alert(`Xato: ${String(error)}`);

export function StaffScreen() {
  const [users, setUsers] = useState<User[]>([]);
  const [form, setForm] = useState<AccountForm>(emptyForm);
  const [editingId, setEditingId] = useState<number | null>(null);
  const [deleteId, setDeleteId] = useState<number | null>(null);
  const [dialog, setDialog] = useState<Dialog>(null);
  const [paymentType, setPaymentType] = useState("Bo'nak");
  const [amount, setAmount] = useState("");
  const [note, setNote] = useState("");
  const [paying, setPaying] = useState(false);
  const [payments, setPayments] = useState<EmployeePayment[]>([]);
  // Only the newest history request may fill the list.
  const historyRequest = useRef(0);

  const loadUsers = useCallback(async () => {
    try {
      setUsers(await RpcClient("get_users"));
    } catch (error) {
      console.error(error);
    }
  }, []);

  useEffectAfterPaint(() => {
    void loadUsers();
  }, [loadUsers]);

  const set = (key: keyof AccountForm) => (value: string) => setForm((f) => ({ ...f, [key]: value }));

  const endEdit = () => {
    setForm(emptyForm);
    setEditingId(null);
  };

  // One account per press: Enter again, or a click while the first is on its way, sends nothing more.
  const saving = useSingleFlight();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void saving.run(save);
  };
  const save = async () => {
    // The salary is required; a refused one is named under its field.
    const baseSalary = amountValue(form.baseSalary);
    if (baseSalary === null) return;
    const account: Omit<CommandArgs<"create_user">, "passwordHash"> = {
      username: form.username,
      role: storedRole(form.role),
      baseSalary,
      telegramId: form.telegramId === "" ? null : form.telegramId,
    };
    try {
      if (editingId === null) {
        await RpcClient("create_user", { ...account, passwordHash: form.password });
      } else {
        // An empty password keeps the stored one.
        await RpcClient("update_user", { id: editingId, ...account, passwordHash: form.password });
      }
    } catch (error) {
      failed(error);
      return;
    }
    endEdit();
    await loadUsers();
  };

  const startEdit = (user: User) => {
    setEditingId(user.id);
    setForm({
      username: user.username,
      password: "",
      role: user.role,
      telegramId: user.telegram_id ?? "",
      baseSalary: String(user.base_salary ?? 0),
    });
    window.scrollTo({ top: 0, behavior: "smooth" });
  };

  const confirmDelete = async () => {
    if (deleteId === null) return;
    try {
      await RpcClient("delete_user", { id: deleteId });
    } catch (error) {
      failed(error);
      return;
    }
    setDeleteId(null);
    await loadUsers();
  };

  const saveSalary = async () => {
    if (dialog?.kind !== "salary") return;
    const baseSalary = amountValue(dialog.value);
    if (baseSalary === null) return;
    try {
      await RpcClient("update_user_salary", { id: dialog.user.id, baseSalary });
    } catch (error) {
      failed(error);
      return;
    }
    setDialog(null);
    await loadUsers();
  };

  const sendPayment = async () => {
    if (dialog?.kind !== "payment") return;
    const value = amountValue(amount);
    if (value === null) return;
    setPaying(true);
    try {
      await RpcClient("add_employee_payment", {
        userId: dialog.user.id,
        amount: value,
        paymentType,
        description: note,
      });
    } catch (error) {
      failed(error);
      return;
    } finally {
      setPaying(false);
    }
    setDialog(null);
    setAmount("");
    setNote("");
    await loadUsers();
  };

  const openHistory = async (user: User) => {
    // Opens at once; the previous history shows until this one arrives.
    setDialog({ kind: "history", user });
    const request = ++historyRequest.current;
    try {
      const list = await RpcClient("get_employee_payments", { userId: user.id });
      // Drawn in the task that brings the answer, not a frame later.
      if (request === historyRequest.current) flushSync(() => setPayments(list));
    } catch (error) {
      console.error(error);
    }
  };

  const editing = editingId !== null;

  return (
    <section className="space-y-6">
      <h1 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
        <Shield className="h-7 w-7 text-indigo-500" />
        Xodimlar va Maoshlar
      </h1>

      <form onSubmit={submit} className={`${panelClass} space-y-4`}>
        <div className="flex items-center justify-between">
          <h2 className="flex items-center gap-2 text-lg font-semibold text-slate-900 dark:text-white">
            {editing ? <Pencil className="h-5 w-5 text-amber-500" /> : <UserPlus className="h-5 w-5 text-indigo-500" />}
            {editing ? "Xodim ma'lumotlarini tahrirlash" : "Yangi xodim qo'shish"}
          </h2>
          {editing && (
            <Button
              variant="plain"
              type="button"
              aria-label="Bekor qilish"
              onClick={endEdit}
              className="rounded-lg p-1.5 text-slate-500 hover:bg-slate-100 hover:text-slate-600 dark:hover:bg-slate-700 dark:text-slate-400"
            >
              <X className="h-5 w-5" />
            </Button>
          )}
        </div>
        <div className="grid gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-5">
          <label className="block">
            <span className={labelClass}>Login</span>
            <Input skin="form" className="w-full" required value={form.username} onChange={(e) => set("username")(e.target.value)} />
          </label>
          <label className="block">
            <span className={labelClass}>Parol</span>
            <Input
              type="password"
              skin="form"
              className="w-full"
              required={!editing}
              placeholder={editing ? "O'zgartirish uchun yozing..." : undefined}
              value={form.password}
              onChange={(e) => set("password")(e.target.value)}
            />
          </label>
          <label className="block">
            <span className={labelClass}>Lavozimi</span>
            <Input
              skin="form"
              className="w-full uppercase placeholder:normal-case"
              list="staff-role-suggestions"
              placeholder="Lavozimni yozing yoki tanlang"
              value={form.role}
              onChange={(e) => set("role")(e.target.value)}
            />
            <datalist id="staff-role-suggestions">
              {ROLE_SUGGESTIONS.map((role) => (
                <option key={role} value={role} />
              ))}
            </datalist>
          </label>
          <label className="block">
            <span className={labelClass}>Telegram ID</span>
            <Input skin="form" className="w-full" placeholder="ixtiyoriy" value={form.telegramId} onChange={(e) => set("telegramId")(e.target.value)} />
          </label>
          <label className="block">
            <span className={labelClass}>Belgilangan oylik</span>
            <AmountField skin="form" inputClassName="w-full" suffix="so'm" required value={form.baseSalary} onChange={set("baseSalary")} />
          </label>
        </div>
        <Button
          type="submit"
          className="rounded-xl px-6 py-2.5 font-semibold shadow-lg shadow-indigo-500/30"
        >
          {editing ? "Saqlash" : "Qo'shish"}
        </Button>
      </form>

      <div className={`${panelClass} overflow-x-auto p-0`}>
        <table className="w-full text-left text-sm">
          <thead className="bg-slate-50 text-xs uppercase tracking-wide text-slate-500 dark:bg-slate-800/60 dark:text-slate-400">
            <tr>
              <th className="px-3 py-3">ID</th>
              <th className="px-3 py-3">Ism / Login</th>
              <th className="px-3 py-3">Lavozimi</th>
              <th className="px-3 py-3">Oylik maosh</th>
              <th className="px-3 py-3 text-right">Amallar</th>
            </tr>
          </thead>
          <tbody className="divide-y divide-slate-100 text-slate-700 dark:divide-slate-800 dark:text-slate-200">
            {users.map((user) => (
              <tr
                key={user.id}
                data-testid="staff-row"
                className={user.id === editingId ? "bg-amber-50 dark:bg-amber-500/10" : undefined}
              >
                <td className="px-3 py-3 text-slate-500 dark:text-slate-400">{`#${user.id}`}</td>
                {/* Wide enough for each word of a login or role on one line (a login wraps after its "_"); only a longer run than that breaks. */}
                <td className="min-w-[9.5rem] max-w-xs px-3 py-3 font-medium text-slate-900 dark:text-white">
                  <div className="line-clamp-2 [overflow-wrap:anywhere]" title={user.username}>
                    <JoinedWords text={user.username} />
                  </div>
                </td>
                <td className="min-w-[9.5rem] max-w-xs px-3 py-3 uppercase">
                  <div className="line-clamp-2 [overflow-wrap:anywhere]" title={user.role}>
                    {user.role}
                  </div>
                </td>
                <td className="whitespace-nowrap px-3 py-3">
                  <Button
                    variant="plain"
                    type="button"
                    title="Oylikni o'zgartirish"
                    onClick={() => setDialog({ kind: "salary", user, value: String(user.base_salary ?? 0) })}
                    className="rounded-lg px-2 py-1 font-semibold text-emerald-700 hover:bg-emerald-50 dark:text-emerald-400 dark:hover:bg-emerald-500/10"
                  >
                    {`${grouped(user.base_salary)} so'm`}
                  </Button>
                </td>
                <td className="px-3 py-3">
                  <div className="flex flex-wrap justify-end gap-1">
                    <Button
                      variant="plain"
                      type="button"
                      aria-label="Tahrirlash"
                      onClick={() => startEdit(user)}
                      className="rounded-lg p-1.5 text-indigo-500 hover:bg-indigo-50 dark:hover:bg-indigo-500/10"
                    >
                      <Pencil className="h-4 w-4" />
                    </Button>
                    <Button
                      variant="plain"
                      type="button"
                      aria-label="O'chirish"
                      onClick={() => setDeleteId(user.id)}
                      className="rounded-lg p-1.5 text-rose-600 hover:bg-rose-50 dark:hover:bg-rose-500/10"
                    >
                      <Trash2 className="h-4 w-4" />
                    </Button>
                    <Button
                      variant="plain"
                      type="button"
                      onClick={() => setDialog({ kind: "payment", user })}
                      className="flex items-center gap-1 rounded-lg px-2 py-1 text-xs font-semibold text-emerald-700 hover:bg-emerald-50 dark:text-emerald-400 dark:hover:bg-emerald-500/10"
                    >
                      <Banknote className="h-4 w-4" /> To'lov
                    </Button>
                    <Button
                      variant="plain"
                      type="button"
                      onClick={() => void openHistory(user)}
                      className="flex items-center gap-1 rounded-lg px-2 py-1 text-xs font-semibold text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-700"
                    >
                      <History className="h-4 w-4" /> Tarix
                    </Button>
                  </div>
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>

      <ConfirmDialog
        show={deleteId !== null}
        title="Xodimni o'chirish"
        message="Haqiqatan ham bu xodimni o'chirmoqchimisiz?"
        onConfirm={() => void confirmDelete()}
        onCancel={() => setDeleteId(null)}
      />

      {dialog?.kind === "salary" && (
        <SalaryDialog
          value={dialog.value}
          onChange={(value) => setDialog({ ...dialog, value })}
          onSave={() => void saveSalary()}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.kind === "payment" && (
        <PaymentDialog
          username={dialog.user.username}
          paymentType={paymentType}
          amount={amount}
          note={note}
          sending={paying}
          onPaymentType={setPaymentType}
          onAmount={setAmount}
          onNote={setNote}
          onSend={() => void sendPayment()}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.kind === "history" && (
        <HistoryDialog username={dialog.user.username} payments={payments} onClose={() => setDialog(null)} />
      )}
    </section>
  );
}
