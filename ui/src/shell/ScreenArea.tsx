import { Settings } from "lucide-react";
import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from "react";
import type { User } from "../lib/types";
import { PlaceholderScreen } from "../screens/PlaceholderScreen/PlaceholderScreen";
import { isAdmin, menuForRole, type TabId } from "./menu";

/** What the shell hands every screen. */
export interface ScreenProps {
  user: User;
}

type Screen = LazyExoticComponent<ComponentType<ScreenProps>>;

/** A screen loaded on first use: its code is fetched the first time its tab opens. */
export function lazyScreen<M>(load: () => Promise<M>, pick: (module: M) => ComponentType<ScreenProps>): Screen {
  return lazy(() => load().then((module) => ({ default: pick(module) })));
}

/**
 * The screen of each tab, one line each. A tab without a line shows the
 * placeholder with its menu label.
 */
export const screens: Partial<Record<TabId, Screen>> = {
  orders: lazyScreen(() => import("../screens/PosScreen/PosScreen"), (m) => m.PosScreen),
  corporate: lazyScreen(() => import("../screens/CorporateScreen/CorporateScreen"), (m) => m.CorporateScreen),
  dealers: lazyScreen(() => import("../screens/DealerScreen/DealerScreen"), (m) => m.DealerScreen),
};

interface ScreenAreaProps {
  tab: TabId;
  user: User;
}

const adminOnly: TabId[] = ["users", "devices", "audit"];

function Loading() {
  return (
    <p data-testid="screen-loading" className="p-10 text-center text-sm text-slate-400">
      Yuklanmoqda...
    </p>
  );
}

/**
 * The screen of the current tab. The menu is the gate for every screen except
 * staff, devices and audit, which also check the role here.
 */
export function ScreenArea({ tab, user }: ScreenAreaProps) {
  if (adminOnly.includes(tab) && !isAdmin(user.role)) return null;
  const Screen = screens[tab];
  if (Screen) {
    return (
      <Suspense fallback={<Loading />}>
        <Screen user={user} />
      </Suspense>
    );
  }
  if (tab === "settings") return <PlaceholderScreen label="Sozlamalar" icon={Settings} />;
  // The full administrator menu names every tab, so it serves as the label table.
  const entry = menuForRole("admin").find((item) => item.id === tab);
  return entry ? <PlaceholderScreen label={entry.label} icon={entry.icon} /> : null;
}
