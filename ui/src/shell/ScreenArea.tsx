import { lazy, Suspense, type ComponentType, type LazyExoticComponent } from "react";
import type { User } from "../lib/types";
import { isAdmin } from "../lib/vocabulary";
import type { TabId } from "./menu";

/** What the shell hands every screen. */
export interface ScreenProps {
  user: User;
}

type Screen = LazyExoticComponent<ComponentType<ScreenProps>>;

/** A screen loaded on first use: its code is fetched the first time its tab opens. */
export function lazyScreen<M>(load: () => Promise<M>, pick: (module: M) => ComponentType<ScreenProps>): Screen {
  return lazy(() => load().then((module) => ({ default: pick(module) })));
}

/** The screen of each tab, one line each. */
export const screens: Record<TabId, Screen> = {
  orders: lazyScreen(() => import("../screens/PosScreen/PosScreen"), (m) => m.PosScreen),
  designers: lazyScreen(() => import("../screens/DesignerBoard/DesignerBoard"), (m) => m.DesignerBoard),
  customers: lazyScreen(() => import("../screens/CustomersScreen/CustomersScreen"), (m) => m.CustomersScreen),
  services: lazyScreen(() => import("../screens/ServicesScreen/ServicesScreen"), (m) => m.ServicesScreen),
  inventory: lazyScreen(() => import("../screens/StockScreen/StockScreen"), (m) => m.StockScreen),
  expenses: lazyScreen(() => import("../screens/CashBookScreen/CashBookScreen"), (m) => m.CashBookScreen),
  debts: lazyScreen(() => import("../screens/DebtsScreen/DebtsScreen"), (m) => m.DebtsScreen),
  calculator: lazyScreen(() => import("../screens/PriceCalculator/PriceCalculator"), (m) => m.PriceCalculator),
  reports: lazyScreen(() => import("../screens/ReportsScreen/ReportsScreen"), (m) => m.ReportsScreen),
  users: lazyScreen(() => import("../screens/StaffScreen/StaffScreen"), (m) => m.StaffScreen),
  devices: lazyScreen(() => import("../screens/DevicesScreen/DevicesScreen"), (m) => m.DevicesScreen),
  audit: lazyScreen(() => import("../screens/AuditScreen/AuditScreen"), (m) => m.AuditScreen),
  settings: lazyScreen(() => import("../screens/SettingsScreen/SettingsScreen"), (m) => m.SettingsScreen),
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
    <p data-testid="screen-loading" className="p-10 text-center text-sm text-slate-500 dark:text-slate-400">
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
  return (
    <Suspense fallback={<Loading />}>
      <Screen user={user} />
    </Suspense>
  );
}
