import {
  Banknote,
  Brush,
  Building2,
  Calculator,
  ChartPie,
  CircleUser,
  CreditCard,
  Grid3x3,
  LayoutDashboard,
  Monitor,
  Package,
  Shield,
  Users,
  type LucideIcon,
} from "lucide-react";
import { isAdmin, isDesigner } from "../lib/vocabulary";

export type TabId =
  | "orders"
  | "corporate"
  | "calculator"
  | "dealers"
  | "designers"
  | "customers"
  | "services"
  | "expenses"
  | "debts"
  | "inventory"
  | "reports"
  | "users"
  | "devices"
  | "audit"
  | "settings";

export interface MenuEntry {
  id: TabId;
  label: string;
  icon: LucideIcon;
}

const entry = (id: TabId, label: string, icon: LucideIcon): MenuEntry => ({ id, label, icon });

const baseMenu: MenuEntry[] = [
  entry("orders", "Buyurtmalar (POS)", LayoutDashboard),
  entry("corporate", "Yuridik Shaxslar", Building2),
  entry("calculator", "Kalkulyator", Calculator),
  entry("dealers", "Diller", Building2),
  entry("designers", "Dizaynerlar", Brush),
  entry("customers", "Mijozlar", Users),
  entry("services", "Xizmatlar", Grid3x3),
  entry("expenses", "Kassa", Banknote),
  entry("debts", "Qarzdorlik", CreditCard),
  entry("inventory", "Ombor", Package),
];

const reports = entry("reports", "Hisobotlar", ChartPie);
const staff = entry("users", "Xodimlar", Shield);
const devices = entry("devices", "Kompyuterlar", Monitor);
const audit = entry("audit", "Jurnal", CircleUser);

// Roles are compared exactly (lib/vocabulary.ts): "Admin" or "Dizayner" get the base menu.

export function firstTab(role: string | undefined): TabId {
  return isDesigner(role) ? "designers" : "orders";
}

/** The sidebar's entries for a role ("Sozlamalar" is a separate button, not part of this list). */
export function menuForRole(role: string | undefined): MenuEntry[] {
  if (isAdmin(role)) {
    const menu: MenuEntry[] = [];
    for (const item of baseMenu) {
      menu.push(item);
      if (item.id === "services") menu.push(reports);
      if (item.id === "expenses") menu.push(staff);
    }
    menu.push(devices, audit);
    return menu;
  }
  if (isDesigner(role)) {
    return baseMenu.filter((item) => ["calculator", "designers", "customers"].includes(item.id));
  }
  return baseMenu;
}
