import { ClipboardList, RefreshCw } from "lucide-react";
import { useCallback, useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { JoinedWords } from "../../components/JoinedWords";
import { WindowedTable } from "../../components/WindowedTable";
import type { AuditLog } from "../../lib/adminRecords";
import { RpcClient } from "../../lib/RpcClient";
import { parseTimestamp } from "../../lib/dates";
import { Button } from "../../components/Button";

// One formatter for every row: building one per call is slow over a long log.
const auditDate = new Intl.DateTimeFormat("uz-UZ", {
  year: "numeric",
  month: "short",
  day: "numeric",
  hour: "2-digit",
  minute: "2-digit",
});

export function formatAuditDate(createdAt: string): string {
  const date = parseTimestamp(createdAt);
  return Number.isNaN(date.getTime()) ? createdAt : auditDate.format(date);
}

function Actor({ log }: { log: AuditLog }) {
  if (log.user_id === null) {
    return (
      <span className="whitespace-nowrap rounded-full bg-slate-100 px-2 py-0.5 text-xs font-semibold text-slate-600 dark:bg-slate-700 dark:text-slate-300">
        Tizim
      </span>
    );
  }
  const name = log.username ?? `User #${log.user_id}`;
  return (
    <span className="line-clamp-2 font-medium" title={name}>
      <JoinedWords text={name} />
    </span>
  );
}

export function AuditScreen() {
  const [logs, setLogs] = useState<AuditLog[]>([]);
  const [loading, setLoading] = useState(true);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setLogs(await RpcClient("get_audit_logs"));
    } catch (error) {
      console.error(error);
    } finally {
      setLoading(false);
    }
  }, []);

  useEffectAfterPaint(() => {
    void load();
  }, [load]);

  return (
    <section className="space-y-6">
      <div className="flex flex-wrap items-center justify-between gap-3">
        <h1 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
          <ClipboardList className="h-7 w-7 text-indigo-500" />
          Audit Jurnali
        </h1>
        <Button
          variant="plain"
          type="button"
          onClick={() => void load()}
          disabled={loading}
          className="flex items-center gap-2 rounded-xl border border-slate-200 bg-white px-4 py-2 text-sm font-semibold text-slate-700 hover:bg-slate-50 disabled:cursor-not-allowed disabled:opacity-60 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-200"
        >
          <RefreshCw data-testid="audit-refresh-icon" className={`h-4 w-4 ${loading ? "animate-spin" : ""}`} />
          Yangilash
        </Button>
      </div>

      <WindowedTable
        label="Audit Jurnali"
        rows={logs}
        rowKey={(log) => log.id}
        empty={
          loading ? (
            "Yuklanmoqda..."
          ) : (
            <div>
              <p className="font-medium text-slate-500 dark:text-slate-300">Jurnalda hali yozuvlar yo'q.</p>
              <p className="text-sm">Tizimdagi muhim harakatlar shu yerda saqlanadi.</p>
            </div>
          )
        }
        columns={[
          { header: "ID", className: "whitespace-nowrap px-4 py-3 text-slate-600 dark:text-slate-400", testId: "audit-id", cell: (log) => `#${log.id}` },
          { header: "Xodim", className: "min-w-[9rem] max-w-[12rem] [overflow-wrap:anywhere] px-4 py-3", cell: (log) => <Actor log={log} /> },
          {
            header: "Harakat (Action)",
            className: "max-w-[14rem] px-4 py-3 font-semibold text-indigo-600 dark:text-indigo-400",
            cell: (log) => (
              <div className="line-clamp-2 [overflow-wrap:anywhere]" title={log.action}>
                {log.action}
              </div>
            ),
          },
          {
            header: "Tafsilotlar",
            className: "max-w-md px-4 py-3",
            cell: (log) =>
              log.details === null ? (
                <span className="italic text-slate-500 dark:text-slate-400">Mavjud emas</span>
              ) : (
                // Long texts are cut to three lines; the whole text is the tooltip.
                <div className="line-clamp-3 [overflow-wrap:anywhere]" title={log.details}>
                  {log.details}
                </div>
              ),
          },
          { header: "Sana", className: "whitespace-nowrap px-4 py-3 text-slate-500 dark:text-slate-400", cell: (log) => formatAuditDate(log.created_at) },
        ]}
      />
    </section>
  );
}
