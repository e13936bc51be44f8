import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { QUANTITY_NOT_POSITIVE } from "../../desk/cart";
import { grouped } from "../../lib/format";
import type { OrderSummary } from "../../lib/records";
import { json } from "../../test/fakeFetch";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { DealerScreen } from "./DealerScreen";

/** A promise with its resolve at hand, for an answer kept waiting. */
function deferred<T = unknown>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((r) => (resolve = r));
  return { promise, resolve };
}
// A whole order walked through the page takes a few seconds when the suite runs in parallel.
vi.setConfig({ testTimeout: 20_000 });

const admin = { id: 1, username: "admin", role: "admin" };

let rows: OrderSummary[];
let rpc: ReturnType<typeof fakeRpc>;
let feed: () => Response | Promise<Response>;

function serve(extra: Record<string, unknown> = {}) {
  rpc = fakeRpc(
    {
      get_customers: () => [{ id: 3, name: "Diler Savdo", phone: "+998901112233" }],
      get_services: () => [],
      get_users: () => [],
      get_active_orders: () => rows,
      ...extra,
    },
    () => feed(),
  );
}

const payloads = (name: string) => rpc.payloads(name);

async function open() {
  render(<DealerScreen user={admin} />);
  await waitFor(() => expect(payloads("get_active_orders")).toHaveLength(1));
}

const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const type = (label: string, value: string) => fireEvent.change(field(label), { target: { value } });

function addGoods(name: string, price: string, quantity = "1") {
  type("Tovar nomi", name);
  type("Narxi", price);
  type("Miqdor", quantity);
  fireEvent.click(screen.getByText("Savatchaga qo'shish"));
}

const cartLines = () => screen.queryAllByTestId("dealer-cart-line").map((l) => l.textContent);

beforeEach(() => {
  rows = [];
  feed = () => json([{ Ccy: "EUR", Rate: "14000" }, { Ccy: "USD", Rate: "12850.5" }]);
  serve();
});

describe("DealerScreen rate and currency", () => {
  it("takes the rate from the feed and converts a dollar price when it enters the cart", async () => {
    await open();
    fireEvent.click(screen.getByText("USD ($)"));
    await waitFor(() => expect(field("Dollor kursi").value).toBe("12850.5"));
    addGoods("Banner", "10", "2");
    expect(cartLines()).toEqual([`Banner${grouped(128505)} so'm (10 $) x 2 dona${grouped(257010)} so'm`]);
  });

  it("keeps 12800 when the feed fails, and converts at it", async () => {
    feed = () => new Response("<html>down</html>");
    vi.spyOn(console, "error").mockImplementation(() => {});
    await open();
    fireEvent.click(screen.getByText("USD ($)"));
    addGoods("Banner", "10");
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Failed to fetch exchange rate", expect.anything()));
    expect(field("Dollor kursi").value).toBe("12800");
    expect(cartLines()[0]).toContain(`${grouped(128000)} so'm (10 $) x 1 dona`);
  });

  it("a rate the user typed before the feed answered stays", async () => {
    const answer = deferred<Response>();
    feed = () => answer.promise;
    await open();
    fireEvent.click(screen.getByText("USD ($)"));
    type("Dollor kursi", "13000");
    answer.resolve(json([{ Ccy: "USD", Rate: "12850.5" }]));
    await new Promise((r) => setTimeout(r, 50));
    expect(field("Dollor kursi").value).toBe("13000");
  });

  it("merges at one rate and gives a second line after the rate changes; switching leaves the lines", async () => {
    await open();
    fireEvent.click(screen.getByText("USD ($)"));
    await waitFor(() => expect(field("Dollor kursi").value).toBe("12850.5"));
    addGoods("Banner", "10");
    addGoods("Banner", "10", "2");
    expect(cartLines()).toHaveLength(1);
    expect(cartLines()[0]).toContain("x 3 dona");
    type("Dollor kursi", "13000");
    addGoods("Banner", "10");
    expect(cartLines()).toHaveLength(2);
    expect(cartLines()[1]).toContain(`${grouped(130000)} so'm (10 $) x 1 dona`);
    fireEvent.click(screen.getByText("So'm"));
    expect(cartLines()).toHaveLength(2);
    expect(screen.queryByLabelText("Dollor kursi")).toBeNull();
    expect(screen.getByText("2 ta")).toBeTruthy();
  });

  it("sends the currency selected at save and the cart's whole so'm prices", async () => {
    serve({ create_dealer_order: () => 88 });
    await open();
    fireEvent.click(screen.getByText("USD ($)"));
    await waitFor(() => expect(field("Dollor kursi").value).toBe("12850.5"));
    addGoods("Stiker", "1.5", "2");
    fireEvent.click(screen.getByText("So'm"));
    addGoods("Banner", "90000");
    fireEvent.click(screen.getByText("USD ($)"));

    fireEvent.focus(screen.getByPlaceholderText("-- Korxonani ism yoki raqami orqali izlang --"));
    fireEvent.click(await screen.findByText("+998901112233"));
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Diler buyurtmasi yaratildi va ishga tushdi!");
    expect(payloads("create_dealer_order")).toEqual([
      {
        customerId: 3,
        items: [
          // 1.5 x 12 850.5 = 19 275.75 so'm, entered as 19 276.
          { custom_name: "Stiker", quantity: 2, price: 19276, unit: "dona" },
          { custom_name: "Banner", quantity: 1, price: 90000, unit: "dona" },
        ],
        currency: "USD",
        deadline: null,
        designerId: null,
        taskDescription: null,
      },
    ]);
    expect(payloads("create_service")).toHaveLength(0);
    // The cart block with its save button goes away with the lines; currency and rate stay.
    expect(screen.queryByText("Buyurtmani Tasdiqlash")).toBeNull();
    expect(field("Dollor kursi").value).toBe("12850.5");
  });

  it("saves once however often the button is clicked while the save runs", async () => {
    const answer = deferred();
    serve({ create_dealer_order: () => answer.promise });
    await open();
    addGoods("Banner", "90000");
    fireEvent.focus(screen.getByPlaceholderText("-- Korxonani ism yoki raqami orqali izlang --"));
    fireEvent.click(await screen.findByText("+998901112233"));
    const save = screen.getByText("Buyurtmani Tasdiqlash");
    fireEvent.click(save);
    fireEvent.click(save);
    fireEvent.click(save);
    answer.resolve(5);
    await screen.findByText("Diler buyurtmasi yaratildi va ishga tushdi!");
    expect(payloads("create_dealer_order")).toHaveLength(1);
  });

  it("asks for a company before saving", async () => {
    await open();
    addGoods("Banner", "90000");
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Iltimos, korxonani tanlang!");
    expect(payloads("create_dealer_order")).toHaveLength(0);
  });
});

describe("DealerScreen line total", () => {
  it("50000 with quantity 4 sets the price 12500; with the quantity empty nothing changes", async () => {
    await open();
    type("Miqdor", "4");
    type("Jami Summa", "50000");
    expect(field("Narxi").value).toBe("12500");
    expect(field("Jami Summa").value).toBe("50000");

    type("Miqdor", "");
    type("Jami Summa", "80000");
    expect(field("Narxi").value).toBe("12500");
    expect(field("Jami Summa").value).toBe("");
  });

  it("a quantity of 0 adds nothing and says so under the quantity field until it is changed", async () => {
    await open();
    addGoods("Orakal 3651 oq mat", "250000", "0");
    expect(cartLines()).toEqual([]);
    const said = () => document.getElementById(field("Miqdor").getAttribute("aria-describedby") ?? "")?.textContent ?? "";
    expect(said()).toBe(QUANTITY_NOT_POSITIVE);
    type("Miqdor", "3");
    expect(said()).toBe("");
  });

  it("shows the so'm note only in dollar mode", async () => {
    await open();
    type("Narxi", "10");
    type("Miqdor", "2");
    expect(screen.getByTestId("usd-note").textContent).toBe("");
    fireEvent.click(screen.getByText("USD ($)"));
    await waitFor(() => expect(screen.getByTestId("usd-note").textContent).toBe(`≈ ${grouped(257010)} so'm`));
  });
});

describe("DealerScreen quick-add", () => {
  it("sends name, phone and customerType only, and selects the new customer", async () => {
    serve({ create_customer: () => 3 });
    await open();
    fireEvent.click(screen.getByTitle("Yangi mijoz qo'shish"));
    const dialog = within(screen.getByRole("dialog"));
    expect(dialog.getByText("Yangi Mijoz")).toBeTruthy();
    const [name, phone] = dialog.getAllByRole("textbox");
    fireEvent.change(name, { target: { value: "Yangi Diler" } });
    fireEvent.change(phone, { target: { value: "+998907776655" } });
    fireEvent.change(dialog.getByRole("combobox"), { target: { value: "yuridik" } });
    fireEvent.click(dialog.getByText("Qo'shish"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(payloads("create_customer")).toEqual([
      { name: "Yangi Diler", phone: "+998907776655", customerType: "yuridik" },
    ]);
    expect((screen.getByPlaceholderText("-- Korxonani ism yoki raqami orqali izlang --") as HTMLInputElement).value).toBe(
      "Diler Savdo (+998901112233)",
    );
  });

  it.each([
    ["an empty name", "", "+998907776655"],
    ["an empty phone", "Yangi Diler", ""],
  ])("sends nothing and shows nothing for %s", async (_case, nameText, phoneText) => {
    await open();
    fireEvent.click(screen.getByTitle("Yangi mijoz qo'shish"));
    const dialog = within(screen.getByRole("dialog"));
    const [name, phone] = dialog.getAllByRole("textbox");
    fireEvent.change(name, { target: { value: nameText } });
    fireEvent.change(phone, { target: { value: phoneText } });
    const add = dialog.getByText("Qo'shish") as HTMLButtonElement;
    expect(add.disabled).toBe(false);
    fireEvent.click(add);
    await new Promise((r) => setTimeout(r, 20));
    expect(payloads("create_customer")).toHaveLength(0);
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("shows a refusal in the toast", async () => {
    serve({
      create_customer: () => new Refusal("UNIQUE constraint failed"),
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    await open();
    fireEvent.click(screen.getByTitle("Yangi mijoz qo'shish"));
    const dialog = within(screen.getByRole("dialog"));
    const [name, phone] = dialog.getAllByRole("textbox");
    fireEvent.change(name, { target: { value: "A" } });
    fireEvent.change(phone, { target: { value: "1" } });
    fireEvent.click(dialog.getByText("Qo'shish"));
    await screen.findByText("Xato: Error: UNIQUE constraint failed");
    expect(alert).not.toHaveBeenCalled();
  });
});

describe("DealerScreen active list", () => {
  const order = (over: Partial<OrderSummary>): OrderSummary => ({
    id: 1,
    customer_name: "Diler Savdo",
    total_amount: 1280000,
    paid_amount: 0,
    debt_amount: 1280000,
    status: "Yangi",
    created_at: "2026-12-16 09:30:00",
    currency: "USD",
    ...over,
  });

  it("lists every row's amounts in so'm, marks a dollar order USD, and offers no print or edit", async () => {
    rows = [order({ id: 1 }), order({ id: 2, currency: "UZS", paid_amount: null, debt_amount: 0 })];
    await open();
    await screen.findByText("#2");
    const cells = (id: number) =>
      Array.from(document.querySelectorAll(`[data-order-id="${id}"] td`))
        .slice(3, 6)
        .map((td) => td.textContent);
    expect(cells(1)).toEqual([grouped(1280000), "0", grouped(1280000)]);
    expect(cells(2)).toEqual([grouped(1280000), "0", "0"]);
    const mark = (id: number) => document.querySelector(`[data-order-id="${id}"] [data-testid="currency-mark"]`)?.textContent ?? null;
    expect(mark(1)).toBe("USD");
    expect(mark(2)).toBeNull();
    expect(screen.queryByTitle("Shartnomani Pechat Qilish")).toBeNull();
    expect(screen.queryByTitle("Tahrirlash")).toBeNull();
    const row2 = within(document.querySelector('[data-order-id="2"]') as HTMLElement);
    expect(row2.queryByText("To'lov")).toBeNull();
  });

  it("prints a paid row's receipt with the dealer contract", async () => {
    rows = [order({ id: 9, currency: "UZS", debt_amount: 50000, paid_amount: 10000, total_amount: 60000 })];
    const print = vi.spyOn(window, "print").mockImplementation(() => {});
    await open();
    fireEvent.click(await screen.findByText("To'lov"));
    fireEvent.change(screen.getByPlaceholderText("Summani kiriting..."), { target: { value: "50000" } });
    fireEvent.click(screen.getByText("To'lash"));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1), { timeout: 2000 });
    expect(payloads("add_payment")[0]).toEqual({ orderId: 9, amount: 50000, paymentType: "Naqd" });
    const block = document.getElementById("print-section") as HTMLElement;
    expect(block.textContent).toContain("Buyurtma ID: #9");
    expect(block.textContent).toContain("ID: #3 / Diler Savdo");
  });
});
