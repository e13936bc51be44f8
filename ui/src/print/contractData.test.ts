import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { OrderDetail, OrderSummary } from "../lib/records";
import { afterPayment, afterSave, contractDate, fromDetail, itemTitle, printedName } from "./contractData";

const customers = [
  { id: 3, name: "Ali", phone: "+998901112233" },
  { id: 9, name: "Vali", phone: "+998907778899" },
  { id: 10, name: "Ali", phone: "+998900000000" },
];

describe("ContractPrintData fillings", () => {
  it("after a save: the cart, nothing paid, the whole total owed, now as ISO UTC", () => {
    const lines = [{ service_id: 1, name: "Banner", price: 3000, quantity: 0.5, unit: "dona" }];
    const data = afterSave(51, "9", lines, 0, new Date(Date.UTC(2026, 11, 16, 8, 5)));
    expect(data).toEqual({
      id: 51,
      customer_id: "9",
      created_at: "2026-12-16T08:05:00.000Z",
      total_amount: 1500,
      paid_amount: 0,
      debt_amount: 1500,
      items: lines,
    });
  });

  it("after a save with an initial payment: the stored total and what is still owed", () => {
    const lines = [
      { service_id: 1, name: "Banner", price: 45000, quantity: 3.5, unit: "kv.m" },
      { service_id: 2, name: "Stend", price: 145000, quantity: 4, unit: "dona" },
    ];
    expect(afterSave(52, "9", lines, 200000)).toMatchObject({ total_amount: 737500, paid_amount: 200000, debt_amount: 537500 });
  });

  it("from the list: the detail's own figures and items", () => {
    const detail: OrderDetail = {
      id: 4,
      customer_id: 9,
      customer_name: "Vali",
      customer_phone: "",
      total_amount: 9000,
      paid_amount: 2000,
      debt_amount: 7000,
      status: "Yangi",
      created_at: "2026-01-05 10:00:00",
      items: [{ id: 1, service_id: 2, service_name: "A3", quantity: 3, price: 3000, unit: "dona", custom_name: null }],
    };
    expect(fromDetail(detail)).toEqual({
      id: 4,
      customer_id: 9,
      created_at: "2026-01-05 10:00:00",
      total_amount: 9000,
      paid_amount: 2000,
      debt_amount: 7000,
      items: detail.items,
    });
  });

  it("after a payment: the first customer of the row's name, amounts moved by the payment, no items", () => {
    const row: OrderSummary = { id: 45, customer_name: "Ali", total_amount: 10000, paid_amount: 1000, debt_amount: 9000, status: "Yangi", created_at: "x" };
    expect(afterPayment(row, 125, customers)).toEqual({
      id: 45,
      customer_id: 3,
      created_at: "x",
      total_amount: 10000,
      paid_amount: 1125,
      debt_amount: 8875,
      items: [],
    });
    const unknown = afterPayment({ ...row, customer_name: "Nobody", paid_amount: null, debt_amount: null }, 100, customers);
    expect([unknown.customer_id, unknown.paid_amount, unknown.debt_amount]).toEqual(["", 100, -100]);
  });
});

describe("itemTitle", () => {
  it.each([
    [{ custom_name: "Maxsus", service_name: "A3", name: "n" }, "Maxsus"],
    [{ custom_name: "", service_name: "A3", name: "n" }, "A3"],
    [{ custom_name: null, service_name: "A3" }, "A3"],
    [{ name: "Banner" }, "Banner"],
    [{}, ""],
  ])("%j prints as %j", (item, title) => {
    expect(itemTitle({ quantity: 1, price: 1, ...item })).toBe(title);
  });
});

describe("contractDate", () => {
  beforeEach(() => {
    vi.stubEnv("TZ", "Asia/Tashkent");
  });
  afterEach(() => {
    vi.unstubAllEnvs();
  });

  it.each([
    ["2027-01-05T09:00:00.000Z", /^"5" Yanvar 2027-yil$/],
    ["2026-12-09T09:00:00.000Z", /^"9" Dekabr 2026-yil$/],
    ["2026-03-21T09:00:00.000Z", /^"21" Mart 2026-yil$/],
  ])("%s is %s", (createdAt, expected) => {
    expect(contractDate(createdAt)).toMatch(expected);
  });

  it("reads the database's zoneless UTC text as UTC, then prints the local day", () => {
    // 22:30 UTC on 31 December is 03:30 on 1 January in Tashkent (UTC+5).
    expect(new Date(Date.UTC(2026, 11, 31, 22, 30)).getDate()).toBe(1);
    expect(contractDate("2026-12-31 22:30:00")).toBe('"1" Yanvar 2027-yil');
  });

  it("gives empty text for an unreadable date", () => {
    expect(contractDate("not a date")).toBe("");
  });
});

describe("printedName", () => {
  const emoji = "🎨".repeat(301);
  it.each([
    ["a short name", "Vali Karimov", "Vali Karimov"],
    ["exactly the longest printed whole", "a".repeat(300), "a".repeat(300)],
    ["one character more, cut with an ellipsis", "a".repeat(301), `${"a".repeat(300)}…`],
    ["emoji counted as characters, none split", emoji, `${"🎨".repeat(300)}…`],
    ["markup kept as text", "<b>Qalin</b>", "<b>Qalin</b>"],
  ])("%s", (_case, name, printed) => {
    expect(printedName(name)).toBe(printed);
  });
});
