import { Archive, Database, Settings } from "lucide-react";
import { useState } from "react";
import { labelClass, panelClass } from "../../components/formStyles";
import { ConfirmDialog } from "../../dialogs/ConfirmDialog";
import { RpcClient } from "../../lib/RpcClient";
import type { User } from "../../lib/types";
import { Button } from "../../components/Button";
import { isAdmin } from "../../lib/vocabulary";
import { Select } from "../../components/Field";

/** The folder the pages always name; the local command service places it in the data folder. */
export const BACKUP_FOLDER = "C:\\backups";

export const ARCHIVE_CHOICES = [
  { days: 30, label: "30 kundan eskilarini" },
  { days: 90, label: "90 kundan eskilarini" },
  { days: 180, label: "6 oydan eskilarini" },
  { days: 365, label: "1 yildan eskilarini" },
];

interface SettingsScreenProps {
  user: User;
}

export function SettingsScreen({ user }: SettingsScreenProps) {
  const [notice, setNotice] = useState("");
  const [backingUp, setBackingUp] = useState(false);
  const [days, setDays] = useState(30);
  const [asking, setAsking] = useState(false);

  const backup = async () => {
    setBackingUp(true);
    try {
      const path = await RpcClient("backup_database", { targetFolder: BACKUP_FOLDER });
      setNotice(`Zaxira nusxasi yaratildi: ${path}`);
    } catch (error) {
      setNotice(`Xatolik: ${String(error)}`);
    } finally {
      setBackingUp(false);
    }
  };

  const archive = async () => {
    try {
      const count = await RpcClient("archive_old_orders", { daysOld: days });
      setNotice(`${count} ta buyurtma muvaffaqiyatli arxivlandi.`);
    } catch (error) {
      setNotice(`Xatolik: ${String(error)}`);
    } finally {
      setAsking(false);
    }
  };

  const failedNotice = notice.startsWith("Xatolik");

  return (
    <section className="space-y-6">
      <h1 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
        <Settings className="h-7 w-7 text-indigo-500" />
        Sozlamalar va Zaxira
      </h1>

      {notice && (
        <p
          data-testid="settings-notice"
          role="status"
          className={`rounded-xl px-4 py-3 text-sm font-medium [overflow-wrap:anywhere] ${
            failedNotice
              ? "bg-rose-50 text-rose-700 dark:bg-rose-500/10 dark:text-rose-300"
              : "bg-emerald-50 text-emerald-700 dark:bg-emerald-500/10 dark:text-emerald-300"
          }`}
        >
          {notice}
        </p>
      )}

      <div className={panelClass}>
        <h2 className="mb-3 flex items-center gap-2 text-lg font-semibold text-slate-900 dark:text-white">
          <Database className="h-5 w-5 text-indigo-500" /> Ma'lumotlar bazasi
        </h2>
        <Button
          type="button"
          onClick={() => void backup()}
          disabled={backingUp}
          className="rounded-xl px-5 py-2.5 font-semibold disabled:cursor-not-allowed disabled:opacity-60"
        >
          {backingUp ? "Nusxa olinmoqda..." : "Zaxira nusxa yaratish (Backup)"}
        </Button>
      </div>

      {isAdmin(user.role) && (
        <div className={panelClass}>
          <h2 className="mb-3 flex items-center gap-2 text-lg font-semibold text-slate-900 dark:text-white">
            <Archive className="h-5 w-5 text-amber-500" /> Eski ma'lumotlarni arxivlash
          </h2>
          <div className="flex flex-wrap items-end gap-3">
            <label className="block min-w-[16rem]">
              <span className={labelClass}>Muddat</span>
              <Select skin="form" className="w-full" value={days} onChange={(e) => setDays(Number(e.target.value))}>
                {ARCHIVE_CHOICES.map((choice) => (
                  <option key={choice.days} value={choice.days}>
                    {choice.label}
                  </option>
                ))}
              </Select>
            </label>
            <Button
              variant="plain"
              type="button"
              onClick={() => setAsking(true)}
              className="rounded-xl bg-amber-700 px-5 py-2.5 font-semibold text-white hover:bg-amber-800"
            >
              Arxivlash
            </Button>
          </div>
          <p className="mt-3 text-sm text-slate-500 dark:text-slate-400">
            Arxivlangan buyurtmalar joriy ro'yxatda va hisobotlarda ko'rinmaydi, lekin bazada saqlanadi.
          </p>
        </div>
      )}

      <ConfirmDialog
        show={asking}
        type="confirm"
        confirmLabel="Ha, arxivlash"
        title="Tasdiqlang"
        message={`Haqiqatan ham ${days} kundan eskirgan va yakunlangan buyurtmalarni arxivlamoqchimisiz?`}
        onConfirm={() => void archive()}
        onCancel={() => setAsking(false)}
      />
    </section>
  );
}
