import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { INITIAL_OVER_TOTAL } from "../../desk/saveOrder";
import { OVER_DEBT_MESSAGE } from "../../dialogs/DebtPaymentModal";
import type { OrderSummary } from "../../lib/records";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { APPROVAL_QUESTION } from "./approval";
import { CorporateScreen } from "./CorporateScreen";

/** A promise with its resolve at hand, for an answer kept waiting. */
function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}

const admin = { id: 1, username: "admin", role: "admin" };
const manager = { id: 2, username: "olim", role: "menejer" };

const order = (over: Partial<OrderSummary> = {}): OrderSummary => ({
  id: 7,
  customer_name: "Alfa MChJ",
  total_amount: 500000,
  paid_amount: 100000,
  debt_amount: 400000,
  status: "To'lov kutilmoqda",
  created_at: "2026-12-16 09:30:00",
  task_description: null,
  ...over,
});

let rows: OrderSummary[];
let rpc: ReturnType<typeof fakeRpc>;

function serve(extra: Record<string, unknown> = {}) {
  rpc = fakeRpc({
    get_customers: () => [{ id: 3, name: "Alfa MChJ", phone: "+998901234567" }],
    get_services: () => [{ id: 11, name: "Banner", price: 45000 }],
    get_users: () => [],
    get_active_orders: () => rows,
    ...extra,
  });
}

const payloads = (name: string) => rpc.payloads(name);

async function open(user = admin) {
  render(<CorporateScreen user={user} />);
  await waitFor(() => expect(payloads("get_active_orders")).toHaveLength(1));
  if (rows.length > 0) await screen.findByText(`#${rows[0].id}`);
}

const rowOf = (id: number) => {
  const el = document.querySelector(`[data-order-id="${id}"]`);
  if (!el) throw new Error(`no row ${id}`);
  return within(el as HTMLElement);
};

beforeEach(() => {
  rows = [order()];
  serve();
});

describe("CorporateScreen approval", () => {
  it("after the confirmation pays the whole remaining debt as one Perechisleniya, reloads and says so", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    await open();
    fireEvent.click(rowOf(7).getByText("Tasdiqlash"));

    await screen.findByText("Buyurtma tasdiqlandi va qarz yopildi!");
    expect(confirm).toHaveBeenCalledWith(APPROVAL_QUESTION);
    expect(payloads("process_corporate_payment")).toEqual([
      { orderId: 7, amount: 400000, paymentType: "Perechisleniya" },
    ]);
    await waitFor(() => expect(payloads("get_active_orders")).toHaveLength(2));
  });

  it("sends nothing when the confirmation is cancelled", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(false);
    await open();
    fireEvent.click(rowOf(7).getByText("Tasdiqlash"));
    expect(payloads("process_corporate_payment")).toHaveLength(0);
  });

  it("sends amount 0 for a row without debt", async () => {
    rows = [order({ debt_amount: null, paid_amount: null })];
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await open();
    expect(rowOf(7).queryByText("To'lov")).toBeNull();
    fireEvent.click(rowOf(7).getByText("Tasdiqlash"));
    await waitFor(() => expect(payloads("process_corporate_payment")).toHaveLength(1));
    expect(payloads("process_corporate_payment")[0]).toEqual({ orderId: 7, amount: 0, paymentType: "Perechisleniya" });
  });

  it("shows the refusal in the toast", async () => {
    serve({
      process_corporate_payment: () => new Refusal("Buyurtma topilmadi"),
    });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await open();
    fireEvent.click(rowOf(7).getByText("Tasdiqlash"));
    await screen.findByText("Xato: Error: Buyurtma topilmadi");
  });

  it("sends one approval however often the button is clicked while it runs", async () => {
    const answer = deferred();
    serve({ process_corporate_payment: () => answer.promise });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await open();
    const button = rowOf(7).getByText("Tasdiqlash");
    fireEvent.click(button);
    await waitFor(() => expect(payloads("process_corporate_payment")).toHaveLength(1));
    fireEvent.click(button);
    fireEvent.click(button);
    answer.resolve(null);
    await screen.findByText("Buyurtma tasdiqlandi va qarz yopildi!");
    expect(payloads("process_corporate_payment")).toHaveLength(1);
  });

  it.each([
    ["admin", "To'lov kutilmoqda", true],
    ["admin", "Yangi", false],
    ["admin", "to'lov kutilmoqda", false],
    ["menejer", "To'lov kutilmoqda", false],
    ["Admin", "To'lov kutilmoqda", false],
  ])("role %s, status %s: approval shown %s", async (role, status, shown) => {
    rows = [order({ status })];
    await open({ ...manager, role });
    await screen.findByText("#7");
    expect(rowOf(7).queryByText("Tasdiqlash") !== null).toBe(shown);
    // The payment button goes by the debt alone.
    expect(rowOf(7).queryByText("To'lov")).not.toBeNull();
  });
});

describe("CorporateScreen row payment", () => {
  async function payTyped(amount: string) {
    await open(manager);
    fireEvent.click(await screen.findByText("To'lov"));
    fireEvent.change(screen.getByPlaceholderText("Summani kiriting..."), { target: { value: amount } });
    fireEvent.click(screen.getByText("To'lash"));
  }

  it("refuses an amount over the debt before anything is sent", async () => {
    await payTyped("400 001");
    await screen.findByText(OVER_DEBT_MESSAGE);
    expect(payloads("add_payment")).toHaveLength(0);
  });

  it("sends an amount equal to the debt, prints the receipt from the row and reloads", async () => {
    const print = vi.spyOn(window, "print").mockImplementation(() => {});
    await payTyped("400000");
    await waitFor(() => expect(payloads("add_payment")).toHaveLength(1));
    expect(payloads("add_payment")[0]).toEqual({ orderId: 7, amount: 400000, paymentType: "Naqd" });
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1), { timeout: 2000 });
    expect(screen.queryByText("To'lash")).toBeNull();
    await waitFor(() => expect(payloads("get_active_orders")).toHaveLength(2));
    // The receipt: the corporate contract with the amounts after the payment and only the total row.
    const block = document.getElementById("print-section") as HTMLElement;
    expect(block.textContent).toContain("Alfa MChJ");
    expect(block.textContent).toContain("JAMI SUMMA:");
    expect(block.textContent).not.toContain("TO'LANDI:");
  });
});

describe("CorporateScreen save", () => {
  it("sends create_corporate_order with the unit as the line holds it, then empties the form", async () => {
    serve({ create_corporate_order: () => 42 });
    await open();
    fireEvent.focus(screen.getByPlaceholderText("-- Korxonani ism yoki raqami orqali izlang --"));
    fireEvent.click(await screen.findByText("+998901234567"));
    fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: "Banner" } });
    fireEvent.change(screen.getByLabelText("Miqdor"), { target: { value: "2.5" } });
    fireEvent.change(screen.getByLabelText("O'lchov birligi"), { target: { value: "kv.m" } });
    fireEvent.click(screen.getByText("Savatchaga qo'shish"));
    expect(await screen.findByText("2.5 kv.m")).toBeTruthy();

    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Yuridik buyurtma yaratildi va ishga tushdi!");
    expect(payloads("create_corporate_order")).toEqual([
      {
        customerId: 3,
        items: [{ service_id: 11, quantity: 2.5, price: 45000, unit: "kv.m" }],
        deadline: null,
        designerId: null,
        taskDescription: null,
        paymentType: "naqd",
        debtDeadline: null,
        initialPayment: 0,
      },
    ]);
    expect(payloads("create_order")).toHaveLength(0);
    expect(screen.getByText("Savatcha bo'sh")).toBeTruthy();
    // The contract is ready but no print starts after a save.
    expect(document.getElementById("print-section")?.textContent).toContain("JAMI SUMMA:");
  });

  it("refuses an initial payment of 1 000 000 on a 726 250 cart on credit and sends nothing", async () => {
    serve({ create_corporate_order: () => 43 });
    await open();
    fireEvent.focus(screen.getByPlaceholderText("-- Korxonani ism yoki raqami orqali izlang --"));
    fireEvent.click(await screen.findByText("+998901234567"));
    fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: "Banner" } });
    fireEvent.change(screen.getByLabelText("Narxi"), { target: { value: "726250" } });
    fireEvent.click(screen.getByText("Savatchaga qo'shish"));
    fireEvent.change(screen.getByDisplayValue("Naqd / Karta"), { target: { value: "nasiya" } });
    fireEvent.change(screen.getByLabelText(/Boshlang'ich to'lov/), { target: { value: "1 000 000" } });
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText(INITIAL_OVER_TOTAL);
    expect(payloads("create_corporate_order")).toEqual([]);
    expect(screen.queryByText("Savatcha bo'sh")).toBeNull();
  });

  it("lists every active order the service returns with Jami in plain digits", async () => {
    rows = [order({ id: 1, total_amount: 1234567 }), order({ id: 2, status: "Yangi", currency: "USD" })];
    await open();
    await screen.findByText("#2");
    const headers = Array.from(document.querySelectorAll("[data-testid=active-orders] th")).map((th) => th.textContent);
    expect(headers).toEqual(["Sana", "ID", "Mijoz", "Jami", "To'landi", "Qarz", "Status", "Amal"]);
    expect(rowOf(1).getByText((1234567).toLocaleString())).toBeTruthy();
    expect(screen.getByText("Faol Buyurtmalar (Yuridik)")).toBeTruthy();
  });
});
