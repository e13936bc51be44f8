import { describe, expect, it } from "vitest";
import { firstTab, menuForRole } from "./menu";

const base = [
  "Buyurtmalar (POS)",
  "Yuridik Shaxslar",
  "Kalkulyator",
  "Diller",
  "Dizaynerlar",
  "Mijozlar",
  "Xizmatlar",
  "Kassa",
  "Qarzdorlik",
  "Ombor",
];

const admin = [
  "Buyurtmalar (POS)",
  "Yuridik Shaxslar",
  "Kalkulyator",
  "Diller",
  "Dizaynerlar",
  "Mijozlar",
  "Xizmatlar",
  "Hisobotlar",
  "Kassa",
  "Xodimlar",
  "Qarzdorlik",
  "Ombor",
  "Kompyuterlar",
  "Jurnal",
];

const designer = ["Kalkulyator", "Dizaynerlar", "Mijozlar"];

describe("menuForRole", () => {
  it.each([
    ["admin", admin, "orders"],
    ["dizayner", designer, "designers"],
    ["designer", designer, "designers"],
    ["Admin", base, "orders"],
    ["Dizayner", base, "orders"],
    ["admin ", base, "orders"],
    ["pechatchi", base, "orders"],
    ["kassir", base, "orders"],
    ["", base, "orders"],
  ])("role %j gets its entries and first tab", (role, labels, tab) => {
    expect(menuForRole(role).map((e) => e.label)).toEqual(labels);
    expect(firstTab(role)).toBe(tab);
  });

  it("gives the administrator 14 entries with their tab ids in order", () => {
    expect(menuForRole("admin").map((e) => e.id)).toEqual([
      "orders",
      "corporate",
      "calculator",
      "dealers",
      "designers",
      "customers",
      "services",
      "reports",
      "expenses",
      "users",
      "debts",
      "inventory",
      "devices",
      "audit",
    ]);
  });
});
