import { Trash2 } from "lucide-react";
import { layer } from "../lib/layers";
import { Button } from "../components/Button";

export interface Notification {
  id: number;
  message: string;
  time: string;
  read: boolean;
}

interface NotificationPanelProps {
  notifications: Notification[];
  onClear: () => void;
  onRead: (id: number) => void;
}

export function NotificationPanel({ notifications, onClear, onRead }: NotificationPanelProps) {
  return (
    <div className={`fixed inset-x-2 top-16 ${layer.popover} overflow-hidden sm:absolute sm:inset-x-auto sm:right-0 sm:top-12 sm:w-80 rounded-2xl border border-slate-200 bg-white shadow-xl dark:border-slate-700 dark:bg-slate-800`}>
      <div className="flex items-center justify-between border-b border-slate-100 px-4 py-3 dark:border-slate-700">
        <h3 className="font-semibold text-slate-800 dark:text-slate-100">Bildirishnomalar</h3>
        {notifications.length > 0 && (
          <Button
            variant="plain"
            type="button"
            onClick={onClear}
            className="flex items-center text-xs font-medium text-rose-600 hover:text-rose-700 dark:text-rose-400 dark:hover:text-rose-300"
          >
            <Trash2 className="h-3.5 w-3.5" />
            {/* A flex item drops a leading blank; keep the one between icon and label. */}
            <span className="whitespace-pre">{" Tozalash"}</span>
          </Button>
        )}
      </div>
      <div className="max-h-80 overflow-y-auto scrollbar-thin scrollbar-thumb-slate-300 dark:scrollbar-thumb-slate-600">
        {notifications.length === 0 ? (
          <p className="px-4 py-8 text-center text-sm text-slate-500 dark:text-slate-400">
            Hozircha yangi xabarlar yo'q
          </p>
        ) : (
          <ul>
            {notifications.map((n, index) => (
              <li key={`${n.id}-${index}`}>
                <Button
                  variant="plain"
                  type="button"
                  onClick={() => onRead(n.id)}
                  className={`flex w-full items-start gap-3 border-b border-slate-50 px-4 py-3 text-left transition-colors last:border-0 hover:bg-slate-50 dark:border-slate-700/50 dark:hover:bg-slate-700/50 ${
                    n.read ? "" : "bg-indigo-50/60 dark:bg-indigo-900/20"
                  }`}
                >
                  <span
                    className={`mt-1.5 h-2 w-2 shrink-0 rounded-full ${n.read ? "bg-transparent" : "bg-indigo-500"}`}
                    aria-hidden="true"
                  />
                  <span className="min-w-0 flex-1">
                    <span className="block text-sm text-slate-700 dark:text-slate-200">{n.message}</span>
                    <span className="mt-0.5 block text-xs text-slate-600 dark:text-slate-400">{n.time}</span>
                  </span>
                </Button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
