import { LogOut, Settings } from "lucide-react";
import { useEffect, useState } from "react";
import type { User } from "../lib/types";
import { isAdmin } from "../lib/vocabulary";
import { menuForRole, type TabId } from "./menu";
import { layer } from "../lib/layers";
import { afterPaint } from "../components/useEffectAfterPaint";
import { Button } from "../components/Button";

interface SidebarProps {
  user: User;
  avatar: string | null;
  tab: TabId;
  open: boolean;
  onSelect: (tab: TabId) => void;
  onClose: () => void;
  onSignOut: () => void;
}

export function Sidebar({ user, avatar, tab, open, onSelect, onClose, onSignOut }: SidebarProps) {
  // The highlight moves in the frame after the new screen's first one. Drawn
  // in the same frame, the two changes make WebKit (painting without a GPU)
  // repaint the whole window around them, not just the screen's area.
  const [highlighted, setHighlighted] = useState(tab);
  useEffect(() => afterPaint(() => setHighlighted(tab)), [tab]);
  // No colour transition: the highlight would be redrawn frame after frame
  // while the new screen is drawn, and without a GPU each frame delays it.
  const itemClass = (active: boolean) =>
    `flex w-full items-center gap-3 rounded-xl px-3 py-2.5 short:py-1.5 text-sm font-medium ${
      active
        ? "bg-indigo-600 text-white shadow-md shadow-indigo-500/30"
        : "text-slate-600 hover:bg-slate-100 hover:text-slate-900 dark:text-slate-300 dark:hover:bg-slate-800 dark:hover:text-white"
    }`;

  return (
    <>
      {open && (
        <div className={`fixed inset-0 ${layer.scrim} bg-slate-900/50 md:hidden`} onClick={onClose} aria-hidden="true" />
      )}
      <aside
        data-page=""
        className={`fixed inset-y-0 left-0 ${layer.sidebar} flex w-64 flex-col border-r border-slate-200 bg-white transition-transform duration-300 dark:border-slate-800 dark:bg-slate-900 md:translate-x-0 ${
          open ? "translate-x-0" : "-translate-x-full"
        }`}
      >
        <div className="flex items-center gap-3 px-5 py-5 short:py-3">
          <div className="flex h-10 w-10 items-center justify-center rounded-xl bg-gradient-to-br from-indigo-500 to-purple-600 font-bold text-white shadow-lg">
            BT
          </div>
          <div>
            <p className="font-bold leading-tight text-slate-900 dark:text-white">Brovan Telsima</p>
            <p className="text-xs text-slate-500 dark:text-slate-400">Boshqaruv Tizimi</p>
          </div>
        </div>

        <div className="mx-4 mb-3 flex items-center gap-3 rounded-xl bg-slate-50 p-3 dark:bg-slate-800 md:hidden">
          {avatar ? (
            <img src={avatar} alt="" className="h-10 w-10 rounded-full object-cover" />
          ) : (
            <div className="flex h-10 w-10 items-center justify-center rounded-full bg-indigo-600 text-sm font-bold text-white">
              BT
            </div>
          )}
          <div className="min-w-0">
            <p className="truncate text-sm font-semibold text-slate-800 dark:text-slate-100">{user.username}</p>
            <p className="truncate text-xs text-slate-500 dark:text-slate-400">{user.role}</p>
          </div>
        </div>

        <nav className="flex-1 overflow-y-auto px-3 scrollbar-thin scrollbar-thumb-slate-200 dark:scrollbar-thumb-slate-700">
          <p className="px-3 pb-2 pt-1 short:pb-1 short:pt-0 text-xs font-semibold tracking-wide text-slate-500 dark:text-slate-400">Asosiy menyu</p>
          <ul className="space-y-1 short:space-y-0.5" aria-label="Asosiy menyu">
            {menuForRole(user.role).map(({ id, label, icon: Icon }) => (
              <li key={id}>
                <Button
                  variant="plain"
                  type="button"
                  data-tab={id}
                  aria-current={tab === id ? "page" : undefined}
                  onClick={() => onSelect(id)}
                  className={itemClass(highlighted === id)}
                >
                  <Icon className="h-5 w-5 shrink-0" />
                  {label}
                </Button>
              </li>
            ))}
          </ul>
        </nav>

        <div className="space-y-1 border-t border-slate-200 p-3 short:space-y-0.5 short:p-2 dark:border-slate-800">
          {isAdmin(user.role) && (
            <Button
              variant="plain"
              type="button"
              data-tab="settings"
              aria-current={tab === "settings" ? "page" : undefined}
              onClick={() => onSelect("settings")}
              className={itemClass(highlighted === "settings")}
            >
              <Settings className="h-5 w-5 shrink-0" />
              Sozlamalar
            </Button>
          )}
          <Button
            variant="plain"
            type="button"
            onClick={onSignOut}
            className="flex w-full items-center gap-3 rounded-xl px-3 py-2.5 short:py-1.5 text-sm font-medium text-rose-600 transition-colors hover:bg-rose-50 dark:text-rose-400 dark:hover:bg-rose-900/20"
          >
            <LogOut className="h-5 w-5 shrink-0" />
            Chiqish
          </Button>
        </div>
      </aside>
    </>
  );
}
