import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { ReportsScreen } from "./ReportsScreen";

const refused = (text: string) => () => new Refusal(text);

let rpc: ReturnType<typeof fakeRpc>;

const answers: Record<string, () => unknown> = {
  get_financial_report: () => ({ total_income: 1750000, total_expenses: 250000, net_profit: 1500000 }),
  get_expenses: () => [
    { id: 2, amount: 50000, reason: "Qog'oz sotildi", type: "kirim", user_id: null, created_at: "2026-12-15 10:00:00" },
    { id: 1, amount: 250000, reason: "Xodim to'lovi (Oylik): vali", type: "chiqim", user_id: null, created_at: "2026-12-14 10:00:00" },
  ],
  get_payments_summary: () => [
    { payment_type: "Naqd", total_amount: 1200000 },
    { payment_type: "Click", total_amount: 500000 },
  ],
  get_active_orders: () => [
    { id: 7, customer_name: "Alfa MChJ", total_amount: 900000, paid_amount: 400000, debt_amount: 500000 },
    { id: 8, customer_name: "Beta", total_amount: 100000, paid_amount: 100000, debt_amount: 0 },
  ],
};

const uz = (n: number) => n.toLocaleString("uz-UZ");
const cardValue = (id: string) => screen.getByTestId(`${id}-value`).textContent;

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("ReportsScreen", () => {
  it("loads the report, then the other panels one after the other, and shows them", async () => {
    rpc = fakeRpc(answers);
    render(<ReportsScreen />);
    expect(cardValue("card-income")).toBe("0");
    await screen.findByText("Alfa MChJ");

    expect(rpc.commands()).toEqual(["get_financial_report", "get_expenses", "get_payments_summary", "get_active_orders"]);
    expect(rpc.payloads("get_expenses")).toEqual([{ userId: null, role: "admin" }]);
    expect(rpc.sent[0].body).not.toHaveProperty("payload");
    expect(cardValue("card-income")).toBe(uz(1750000));
    expect(cardValue("card-expenses")).toBe(uz(250000));
    expect(cardValue("card-net")).toBe(uz(1500000));
    expect(screen.getByText("10% o'sish o'tgan oydan")).toBeTruthy();

    const income = [...screen.getByTestId("panel-income").querySelectorAll("li")].map((li) => li.textContent);
    expect(income).toEqual([`Naqd${uz(1200000)}`, `Click${uz(500000)}`]);

    const expenses = within(screen.getByTestId("panel-expenses"));
    expect(expenses.getByText("+50,000").className).toContain("emerald");
    expect(expenses.getByText("-250,000").className).toContain("rose");

    const debtors = within(screen.getByTestId("panel-debtors"));
    expect(debtors.getByText("#7")).toBeTruthy();
    expect(debtors.getByText("500,000 so'm")).toBeTruthy();
    expect(debtors.queryByText("Beta")).toBeNull();
  });

  it("still shows the expenses and the debtors when the payment summary fails", async () => {
    rpc = fakeRpc({ ...answers, get_payments_summary: refused("database is locked") });
    render(<ReportsScreen />);
    await screen.findByText("Alfa MChJ");
    expect(within(screen.getByTestId("panel-income")).getByText("Ma'lumot yo'q")).toBeTruthy();
    expect(screen.getByText("Qog'oz sotildi")).toBeTruthy();
    expect(rpc.commands()).toContain("get_active_orders");
  });

  it("stops after a failed report: the cards stay 0 and nothing else is asked", async () => {
    rpc = fakeRpc({ ...answers, get_financial_report: refused("Failed to acquire lock") });
    render(<ReportsScreen />);
    await waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(rpc.commands()).toEqual(["get_financial_report"]);
    expect(cardValue("card-net")).toBe("0");
    expect(screen.getByText("Qarzdorlar yo'q")).toBeTruthy();
  });

  it("'Yangilash' loads again and a panel that fails the second time keeps what it had", async () => {
    let calls = 0;
    rpc = fakeRpc({
      ...answers,
      get_active_orders: () => {
        calls += 1;
        if (calls > 1) return new Refusal("boom");
        return answers.get_active_orders();
      },
      get_financial_report: () => ({ total_income: 10 * (calls + 1), total_expenses: 0, net_profit: -5 }),
    });
    render(<ReportsScreen />);
    await screen.findByText("Alfa MChJ");
    fireEvent.click(screen.getByRole("button", { name: /Yangilash/ }));
    await waitFor(() => expect(calls).toBe(2));
    expect(cardValue("card-income")).toBe(uz(20));
    expect(cardValue("card-net")).toBe(uz(-5));
    expect(screen.getByText("Alfa MChJ")).toBeTruthy();
  });

  it("puts only the debtors in view of 10,000 open orders into the page, in the service's order", async () => {
    const orders = Array.from({ length: 10000 }, (_, i) => ({
      id: 10000 - i,
      customer_name: `Mijoz ${i + 1}`,
      total_amount: 1000,
      paid_amount: i % 2 ? 1000 : 0,
      debt_amount: i % 2 ? 0 : 1000,
    }));
    rpc = fakeRpc({ ...answers, get_active_orders: () => orders });
    render(<ReportsScreen />);
    await screen.findByText("Mijoz 1");
    const ids = [...screen.getByTestId("panel-debtors").querySelectorAll("tbody tr")]
      .map((tr) => tr.querySelectorAll("td")[1]?.textContent)
      .filter(Boolean);
    expect(ids.length).toBeGreaterThan(0);
    expect(ids.length).toBeLessThan(60);
    expect(ids).toEqual(ids.map((_, i) => `#${10000 - 2 * i}`));
  });

  it("puts only the expenses in view of 100,000 cash-book entries into the page, in the service's order", async () => {
    const entries = Array.from({ length: 100000 }, (_, i) => ({
      id: 100000 - i,
      amount: 1000 + i,
      reason: `Xarajat ${i + 1}`,
      type: i % 3 ? "chiqim" : "kirim",
      user_id: null,
      created_at: "2026-12-14 10:00:00",
    }));
    rpc = fakeRpc({ ...answers, get_expenses: () => entries });
    render(<ReportsScreen />);
    await screen.findByText("Xarajat 1");
    const reasons = [...screen.getByTestId("panel-expenses").querySelectorAll("li p[title]")].map((p) => p.textContent);
    expect(reasons.length).toBeGreaterThan(0);
    expect(reasons.length).toBeLessThan(40);
    expect(reasons).toEqual(reasons.map((_, i) => `Xarajat ${i + 1}`));
    expect(within(screen.getByTestId("panel-expenses")).getByText("+1,000").className).toContain("emerald");
    expect(within(screen.getByTestId("panel-expenses")).getByText("-1,001").className).toContain("rose");
  });
});
