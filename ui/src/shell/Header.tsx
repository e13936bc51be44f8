import { Bell, CircleHelp, Menu, Moon, Search, Sun } from "lucide-react";
import { memo, useEffect, useRef, type ChangeEvent } from "react";
import type { User } from "../lib/types";
import { NotificationPanel, type Notification } from "./NotificationPanel";
import { layer } from "../lib/layers";
import { Button } from "../components/Button";
import { Input } from "../components/Field";

interface HeaderProps {
  user: User;
  avatar: string | null;
  dark: boolean;
  notifications: Notification[];
  panelOpen: boolean;
  onMenu: () => void;
  onGuide: () => void;
  onToggleTheme: () => void;
  onTogglePanel: () => void;
  onClearNotifications: () => void;
  onReadNotification: (id: number) => void;
  onAvatarFile: (event: ChangeEvent<HTMLInputElement>) => void;
}

export const Header = memo(function Header(props: HeaderProps) {
  const { user, avatar, dark, notifications, panelOpen } = props;
  const fileInput = useRef<HTMLInputElement>(null);
  const unread = notifications.filter((n) => !n.read).length;
  const bellBox = useRef<HTMLDivElement>(null);
  const togglePanel = useRef(props.onTogglePanel);
  togglePanel.current = props.onTogglePanel;

  // The open panel covers part of the screen below it: a click anywhere else or Esc puts it away.
  useEffect(() => {
    if (!panelOpen) return;
    const outside = (event: PointerEvent) => {
      if (bellBox.current && !bellBox.current.contains(event.target as Node)) togglePanel.current();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === "Escape") togglePanel.current();
    };
    document.addEventListener("pointerdown", outside);
    document.addEventListener("keydown", escape);
    return () => {
      document.removeEventListener("pointerdown", outside);
      document.removeEventListener("keydown", escape);
    };
  }, [panelOpen]);

  return (
    <header data-page="" className={`sticky top-0 ${layer.header} flex h-16 items-center gap-3 border-b border-slate-200 bg-white px-4 dark:border-slate-800 dark:bg-slate-900 md:px-6`}>
      <Button
        variant="plain"
        type="button"
        onClick={props.onMenu}
        aria-label="Menyu"
        className="rounded-lg p-2 text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800 md:hidden"
      >
        <Menu className="h-6 w-6" />
      </Button>

      <div className="relative hidden max-w-md flex-1 sm:block">
        <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-slate-500 dark:text-slate-400" />
        <Input
          type="text"
          placeholder="Qidirish..."
          aria-label="Qidirish"
          skin="form"
          shape="rounded-xl py-2 pl-9 pr-3 text-sm"
          className="w-full"
        />
      </div>

      <div className="ml-auto flex items-center gap-2">
        <Button
          variant="plain"
          type="button"
          onClick={props.onGuide}
          className="flex items-center gap-2 rounded-xl px-3 py-2 text-sm font-medium text-indigo-600 hover:bg-indigo-50 dark:text-indigo-400 dark:hover:bg-slate-800"
        >
          <CircleHelp className="h-5 w-5" />
          <span className="hidden sm:inline">Qo'llanma</span>
        </Button>

        <Button
          variant="plain"
          type="button"
          onClick={props.onToggleTheme}
          data-testid="theme-switch"
          aria-label={dark ? "Yorug' mavzu" : "Tungi mavzu"}
          className="hidden rounded-xl p-2 text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800 md:block"
        >
          {dark ? <Sun className="h-5 w-5" /> : <Moon className="h-5 w-5" />}
        </Button>

        <div ref={bellBox} className="relative">
          <Button
            variant="plain"
            type="button"
            onClick={props.onTogglePanel}
            data-testid="notification-bell"
            aria-label="Bildirishnomalar"
            aria-expanded={panelOpen}
            className="relative rounded-xl p-2 text-slate-600 hover:bg-slate-100 dark:text-slate-300 dark:hover:bg-slate-800"
          >
            <Bell className="h-5 w-5" />
            {unread > 0 && (
              <span
                data-testid="notification-badge"
                className="absolute -right-0.5 -top-0.5 flex h-5 min-w-5 items-center justify-center rounded-full bg-rose-500 px-1 text-[10px] font-bold text-white"
              >
                {unread}
              </span>
            )}
          </Button>
          {panelOpen && (
            <NotificationPanel
              notifications={notifications}
              onClear={props.onClearNotifications}
              onRead={props.onReadNotification}
            />
          )}
        </div>

        <div className="flex items-center gap-3 border-l border-slate-200 pl-3 dark:border-slate-700">
          <Button
            variant="plain"
            type="button"
            onClick={() => fileInput.current?.click()}
            title="Profil rasmini o'zgartirish"
            className="group relative h-10 w-10 overflow-hidden rounded-full ring-2 ring-indigo-500/30"
          >
            <img src={avatar ?? "/logo.png"} alt="" className="h-full w-full object-cover" />
            <span className="absolute inset-0 flex items-center justify-center bg-black/50 text-[10px] font-semibold text-white opacity-0 transition-opacity group-hover:opacity-100">
              Rasm
            </span>
          </Button>
          <input
            ref={fileInput}
            id="avatar-upload"
            type="file"
            accept="image/png, image/jpeg, image/jpg"
            className="hidden"
            onChange={props.onAvatarFile}
          />
          <div className="hidden leading-tight md:block">
            <p className="text-sm font-semibold text-slate-800 dark:text-slate-100">{user.username}</p>
            <p className="text-xs text-slate-500 dark:text-slate-400">{user.role}</p>
          </div>
        </div>
      </div>
    </header>
  );
});
