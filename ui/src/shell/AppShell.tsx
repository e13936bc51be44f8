import { useCallback, useEffect, useLayoutEffect, useState, type ChangeEvent } from "react";
import { GuideModal } from "../dialogs/GuideModal";
import { registerDevice } from "../lib/device";
import { settings } from "../lib/settings";
import { avatarKey, StorageKeys } from "../lib/storage";
import { SyncSocket } from "../lib/SyncSocket";
import type { User } from "../lib/types";
import { LoginScreen } from "../screens/LoginScreen/LoginScreen";
import { AiAssistant } from "./AiAssistant";
import { Header } from "./Header";
import { firstTab, type TabId } from "./menu";
import { MessageBox } from "./MessageBox";
import type { Notification } from "./NotificationPanel";
import { ScreenArea } from "./ScreenArea";
import { Sidebar } from "./Sidebar";

export const MAX_AVATAR_BYTES = 2 * 1024 * 1024;

function storedUser(): User | null {
  const raw = localStorage.getItem(StorageKeys.currentUser);
  if (!raw) return null;
  try {
    return JSON.parse(raw) as User;
  } catch {
    return null;
  }
}

export function AppShell() {
  const [user, setUser] = useState<User | null>(storedUser);
  const [tab, setTab] = useState<TabId>(() => firstTab(user?.role));
  const [dark, setDark] = useState(() => localStorage.getItem(StorageKeys.theme) === "dark");
  const [avatar, setAvatar] = useState<string | null>(null);
  const [notifications, setNotifications] = useState<Notification[]>([]);
  const [alertText, setAlertText] = useState<string | null>(null);
  const [sidebarOpen, setSidebarOpen] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);

  // The web view's alert would block the page; every screen's alert lands here instead.
  useEffect(() => {
    const original = window.alert;
    window.alert = (message?: unknown) => setAlertText(message === undefined ? "" : String(message));
    return () => {
      window.alert = original;
    };
  }, []);

  // The signed-in user's stored picture, read while drawing when the user changes.
  const [avatarFor, setAvatarFor] = useState<User | null | undefined>(undefined);
  if (avatarFor !== user) {
    setAvatarFor(user);
    setAvatar(user ? localStorage.getItem(avatarKey(user.id)) : null);
  }

  useEffect(() => {
    void registerDevice();
  }, []);

  useEffect(() => {
    const socket = SyncSocket(settings.syncServiceAUrl);
    socket.on("status_changed", (event: { orderId: unknown; status: unknown }) => {
      const now = new Date();
      const notification: Notification = {
        id: now.getTime(),
        message: `Buyurtma #${event.orderId} statusi o'zgardi: ${event.status}`,
        time: now.toLocaleTimeString(),
        read: false,
      };
      setNotifications((list) => [notification, ...list]);
    });
    socket.on("force_update", (event: { message: unknown }) => {
      window.alert(`DIQQAT: ${event.message}`);
    });
    return () => {
      socket.disconnect();
    };
  }, []);

  // A screen opens at its top, not at the place the last screen was scrolled to.
  useLayoutEffect(() => {
    (document.scrollingElement ?? document.documentElement).scrollTop = 0;
  }, [tab]);

  useEffect(() => {
    document.documentElement.classList.toggle("dark", dark);
    localStorage.setItem(StorageKeys.theme, dark ? "dark" : "light");
  }, [dark]);

  const handleLogin = useCallback((signedIn: User) => {
    localStorage.setItem(StorageKeys.currentUser, JSON.stringify(signedIn));
    setUser(signedIn);
    setNotifications([]);
    setTab(firstTab(signedIn.role));
  }, []);

  // The notices are the signed-in user's: the next one to sign in starts with none, also of those that came meanwhile.
  const handleSignOut = useCallback(() => {
    localStorage.removeItem(StorageKeys.currentUser);
    setUser(null);
    setNotifications([]);
    setSidebarOpen(false);
    setPanelOpen(false);
  }, []);

  const userId = user?.id;
  const handleAvatarFile = useCallback((event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    event.target.value = "";
    if (!file || userId === undefined) return;
    if (file.size > MAX_AVATAR_BYTES) {
      window.alert(
        "Rasm hajmi 2MB dan oshmasligi kerak! (Tavsiya: 1:1 formatda 200x200 yoki shunga yaqin piksel)",
      );
      return;
    }
    const reader = new FileReader();
    reader.onload = () => {
      const dataUrl = String(reader.result);
      localStorage.setItem(avatarKey(userId), dataUrl);
      setAvatar(dataUrl);
    };
    reader.readAsDataURL(file);
  }, [userId]);

  // The header and the assistant take only steady callbacks, so a change of
  // screen redraws neither.
  const openMenu = useCallback(() => setSidebarOpen(true), []);
  const openGuide = useCallback(() => setGuideOpen(true), []);
  const toggleTheme = useCallback(() => setDark((d) => !d), []);
  const togglePanel = useCallback(() => setPanelOpen((o) => !o), []);
  const clearNotifications = useCallback(() => setNotifications([]), []);
  const readNotification = useCallback(
    (id: number) => setNotifications((list) => list.map((n) => (n.id === id ? { ...n, read: true } : n))),
    [],
  );

  const messageBox = alertText !== null && <MessageBox text={alertText} onClose={() => setAlertText(null)} />;

  if (!user) {
    return (
      <>
        <LoginScreen onLogin={handleLogin} />
        {messageBox}
      </>
    );
  }

  return (
    <div className="min-h-screen">
      <Sidebar
        user={user}
        avatar={avatar}
        tab={tab}
        open={sidebarOpen}
        onSelect={(next) => {
          setTab(next);
          setSidebarOpen(false);
        }}
        onClose={() => setSidebarOpen(false)}
        onSignOut={handleSignOut}
      />
      <div className="flex min-h-screen flex-col md:pl-64">
        <Header
          user={user}
          avatar={avatar}
          dark={dark}
          notifications={notifications}
          panelOpen={panelOpen}
          onMenu={openMenu}
          onGuide={openGuide}
          onToggleTheme={toggleTheme}
          onTogglePanel={togglePanel}
          onClearNotifications={clearNotifications}
          onReadNotification={readNotification}
          onAvatarFile={handleAvatarFile}
        />
        {/* The strip at the right stays clear for the assistant's button, which floats at the lower right over every screen, so no row's buttons lie under it. */}
        <main data-page="" data-main="" className="flex-1 overflow-y-auto p-4 pr-20 md:p-6 md:pr-20">
          <div className="mx-auto max-w-7xl">
            <ScreenArea tab={tab} user={user} />
          </div>
        </main>
      </div>
      <GuideModal isOpen={guideOpen} onClose={() => setGuideOpen(false)} />
      <AiAssistant />
      {messageBox}
    </div>
  );
}
