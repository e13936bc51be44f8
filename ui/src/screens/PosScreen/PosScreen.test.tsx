import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { OrderSummary } from "../../lib/records";
import { DEADLINE_INCOMPLETE } from "../../components/DeadlineField";
import { DEBT_DEADLINE_INCOMPLETE } from "../../desk/PaymentTerms";
import { dateGroup, dateParts, leaveField, typeDate, typeDigits } from "../../test/dateField";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { OVER_DEBT_MESSAGE } from "../../dialogs/DebtPaymentModal";
import { INITIAL_OVER_TOTAL } from "../../desk/saveOrder";
import { QUANTITY_NOT_POSITIVE } from "../../desk/cart";
import { PosScreen } from "./PosScreen";

const socket = vi.hoisted(() => ({ handlers: new Map<string, (event: unknown) => void>(), url: "", disconnected: false }));
vi.mock("../../lib/SyncSocket", () => ({
  SyncSocket: (url: string) => {
    socket.url = url;
    return {
      on: (name: string, handler: (event: unknown) => void) => socket.handlers.set(name, handler),
      disconnect: () => {
        socket.disconnected = true;
      },
    };
  },
}));

// A whole order walked through the page takes a few seconds when the suite runs in parallel.
vi.setConfig({ testTimeout: 20_000 });

const customers = [
  { id: 1, name: "Ali Valiyev", phone: "+998901112233" },
  { id: 2, name: "Bekzod", phone: "+998935554466" },
];
const services = [
  { id: 10, name: "A3 Rangli nusxa", price: 3000 },
  { id: 11, name: "Banner", price: 45000 },
];
const users = [
  { id: 1, username: "admin", role: "admin" },
  { id: 4, username: "dilnoza", role: "dizayner" },
  { id: 5, username: "pechat1", role: "pechatchi" },
];
const row = (id: number, status: string, extra: Partial<OrderSummary> = {}): OrderSummary => ({
  id,
  customer_name: "Ali Valiyev",
  total_amount: 10000,
  paid_amount: 2000,
  debt_amount: 8000,
  status,
  created_at: "2026-12-16 09:00:00",
  ...extra,
});

let alerts: string[];
beforeEach(() => {
  alerts = [];
  socket.handlers.clear();
  socket.disconnected = false;
  vi.stubGlobal("alert", (text: string) => alerts.push(text));
});

function desk(handlers: Record<string, unknown> = {}, role = "kassir") {
  const rpc = fakeRpc({ get_customers: customers, get_services: services, get_users: users, get_active_orders: [], ...handlers });
  const view = render(<PosScreen user={{ id: 3, username: "kassa", role }} />);
  return { rpc, view };
}

async function pickCustomer(fragment: string, name: string) {
  const picker = screen.getByTestId("customer-picker");
  fireEvent.focus(within(picker).getAllByRole("combobox")[0]);
  fireEvent.change(screen.getByPlaceholderText("Qidirish..."), { target: { value: fragment } });
  fireEvent.click(await screen.findByText(name));
}

function addItem(name: string, price: string | null, quantity: string, unit = "dona") {
  fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: name } });
  if (price !== null) fireEvent.change(screen.getByLabelText("Narxi"), { target: { value: price } });
  fireEvent.change(screen.getByLabelText("Miqdor"), { target: { value: quantity } });
  fireEvent.change(screen.getByLabelText("O'lchov birligi"), { target: { value: unit } });
  fireEvent.click(screen.getByText("Savatchaga qo'shish"));
}

const cartRows = () =>
  Array.from(screen.getByTestId("cart").querySelectorAll("tbody tr")).map((tr) =>
    Array.from(tr.children)
      .slice(0, 4)
      .map((c) => c.textContent),
  );

describe("PosScreen", () => {
  it("loads customers, services and users in turn, then the active orders, and listens to sync service A", async () => {
    const { rpc, view } = desk();
    await waitFor(() => expect(rpc.commands()).toEqual(["get_customers", "get_services", "get_users", "get_active_orders"]));
    expect(socket.url).toBe("http://127.0.0.1:3101");
    view.unmount();
    expect(socket.disconnected).toBe(true);
  });

  it.each([
    ["get_customers", ["get_customers"]],
    ["get_services", ["get_customers", "get_services"]],
    ["get_users", ["get_customers", "get_services", "get_users"]],
  ])("a refused %s stops the chain there, goes to the console, and what came before is shown", async (refused, sent) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { rpc } = desk({ [refused]: new Refusal("database is locked") });
    await waitFor(() => expect(console.error).toHaveBeenCalledWith("Loading the desk failed:", expect.anything()));
    await act(async () => {});
    expect(rpc.commands()).toEqual(sent);
    fireEvent.focus(within(screen.getByTestId("customer-picker")).getAllByRole("combobox")[0]);
    if (refused === "get_customers") expect(screen.getByText("Mijoz topilmadi")).toBeTruthy();
    else expect(screen.getByText("Bekzod")).toBeTruthy();
    const serviceNames = Array.from(document.querySelectorAll("#service-names option"), (o) => o.getAttribute("value"));
    expect(serviceNames).toEqual(refused === "get_users" ? ["A3 Rangli nusxa", "Banner"] : []);
  });

  it.each(["get_customers", "get_active_orders"])("a %s answered with null instead of a list counts as a failure and breaks nothing", async (command) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    desk({ [command]: null });
    await waitFor(() => expect(console.error).toHaveBeenCalled());
    await act(async () => {});
    expect(screen.getByText("Faol Buyurtmalar")).toBeTruthy();
    expect(screen.getByText("Hozircha faol buyurtmalar yo'q")).toBeTruthy();
  });

  it("takes a walk-in order: phone fragment, merge, untruncated total, create then assign, panel filled, form reset", async () => {
    const { rpc } = desk({ create_order: 51 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("555", "Bekzod");
    addItem("A3 Rangli nusxa", null, "0.5");
    addItem("Banner", null, "1");
    addItem("A3 Rangli nusxa", null, "1");
    expect(cartRows()).toEqual([
      ["A3 Rangli nusxa", "3,000 so'm", "1.5", "4,500 so'm"],
      ["Banner", "45,000 so'm", "1", "45,000 so'm"],
    ]);
    expect(screen.getByTestId("cart-total").textContent).toBe("49,500 so'm");
    fireEvent.change(screen.getByLabelText("Dizaynerga biriktirish (ixtiyoriy)"), { target: { value: "4" } });
    fireEvent.change(screen.getByLabelText("Vazifa tavsifi (Dizayner uchun)"), { target: { value: "Logo" } });
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Buyurtma yaratildi va ishga tushdi!");
    expect(screen.getByTestId("result-toast-order").textContent).toBe("Buyurtma ID#51");
    const sent = rpc.commands();
    expect(sent.slice(sent.indexOf("create_order"))).toEqual(["create_order", "assign_to_designer", "get_active_orders"]);
    expect(rpc.payloads("create_order")).toEqual([
      {
        customerId: 2,
        items: [
          { service_id: 10, quantity: 1.5, price: 3000, unit: "dona" },
          { service_id: 11, quantity: 1, price: 45000, unit: "dona" },
        ],
        deadline: null,
        designerId: 4,
        taskDescription: "Logo",
        paymentType: "naqd",
        debtDeadline: null,
        initialPayment: 0,
      },
    ]);
    expect(rpc.payloads("assign_to_designer")).toEqual([{ orderId: 51, designerId: 4 }]);
    const panel = screen.getByTestId("payment-panel");
    expect((within(panel).getByPlaceholderText("Masalan: 1024") as HTMLInputElement).value).toBe("51");
    expect((within(panel).getByPlaceholderText("0") as HTMLInputElement).value).toBe("49500");
    expect(cartRows()).toEqual([["Savatcha bo'sh"]]);
    expect((screen.getByLabelText("Dizaynerga biriktirish (ixtiyoriy)") as HTMLSelectElement).value).toBe("");
    expect(document.getElementById("print-section")?.textContent).toContain("Bekzod");
    // The next order starts in the customer picker, its list still closed; typing opens it.
    const picker = screen.getByRole("combobox", { name: "Mijozni tanlang" });
    await waitFor(() => expect(document.activeElement).toBe(picker));
    expect(picker.getAttribute("aria-expanded")).toBe("false");
    fireEvent.change(picker, { target: { value: "Ali" } });
    expect(await screen.findByText("Ali Valiyev")).toBeTruthy();
  });

  it("sends one order however often the save is clicked while create_order runs", async () => {
    let answer!: (id: number) => void;
    const { rpc } = desk({ create_order: () => new Promise<number>((r) => (answer = r)) });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("ali", "Ali Valiyev");
    addItem("Banner", null, "1");
    const save = screen.getByText("Buyurtmani Tasdiqlash");
    fireEvent.click(save);
    fireEvent.click(save);
    fireEvent.click(save);
    await act(async () => answer(52));
    await screen.findByText("Buyurtma yaratildi va ishga tushdi!");
    expect(rpc.payloads("create_order")).toHaveLength(1);
  });

  it("a partly typed deadline is named under the field and refused; whole, it is sent and the field empties", async () => {
    const { rpc } = desk({ create_order: 53 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("ali", "Ali Valiyev");
    addItem("Banner", null, "1");
    const group = dateGroup();
    const field = group.closest("[data-rac].group")!;
    expect(field.hasAttribute("data-empty")).toBe(true);
    typeDate(group, "2012");
    expect(field.hasAttribute("data-empty")).toBe(false);
    expect(screen.queryByTestId("deadline-problem")).toBeNull();
    leaveField();
    expect(screen.getByTestId("deadline-problem").textContent).toBe(DEADLINE_INCOMPLETE);
    expect(group.getAttribute("aria-describedby")).toBe(screen.getByTestId("deadline-problem").id);
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    // Named under the field and in the result card.
    await waitFor(() => expect(screen.getAllByText(DEADLINE_INCOMPLETE)).toHaveLength(2));
    expect(rpc.payloads("create_order")).toEqual([]);
    fireEvent.click(within(screen.getByTestId("result-toast")).getByText("Yopish"));

    act(() => dateParts(group)[2].focus());
    typeDigits("20261230");
    expect(screen.queryByTestId("deadline-problem")).toBeNull();
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Buyurtma yaratildi va ishga tushdi!");
    expect(rpc.payloads("create_order").map((p) => (p as { deadline: unknown }).deadline)).toEqual(["2026-12-20T12:30"]);
    expect(dateParts(group).every((p) => p.hasAttribute("data-placeholder"))).toBe(true);
    expect(field.hasAttribute("data-empty")).toBe(true);
  });

  it("the debt deadline under Nasiya draws nothing while empty, refuses a partly typed date and sends a whole one as year-month-day", async () => {
    const { rpc } = desk({ create_order: 63 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("Ali", "Ali Valiyev");
    addItem("Banner", null, "1");
    fireEvent.change(screen.getByDisplayValue("Naqd / Karta"), { target: { value: "nasiya" } });
    // The deadline's five parts, then the debt deadline's three.
    expect(dateParts()).toHaveLength(8);
    const debtDate = dateParts().slice(5);
    const field = debtDate[0].closest("[data-rac].group")!;
    expect(field.hasAttribute("data-empty")).toBe(true);
    act(() => debtDate[0].focus());
    typeDigits("0501");
    leaveField();
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await waitFor(() => expect(screen.getAllByText(DEBT_DEADLINE_INCOMPLETE)).toHaveLength(2));
    expect(rpc.payloads("create_order")).toEqual([]);
    fireEvent.click(within(screen.getByTestId("result-toast")).getByText("Yopish"));
    act(() => debtDate[2].focus());
    typeDigits("2027");
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Buyurtma yaratildi va ishga tushdi!");
    expect(rpc.payloads("create_order")[0]).toMatchObject({ paymentType: "nasiya", debtDeadline: "2027-01-05", deadline: null });
  });

  it("a refused save shows Xatolik and keeps the form", async () => {
    const { rpc } = desk({ create_order: new Refusal("FOREIGN KEY constraint failed") });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("ali", "Ali Valiyev");
    addItem("Banner", null, "2");
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Xatolik: Error: FOREIGN KEY constraint failed");
    expect(cartRows()).toEqual([["Banner", "45,000 so'm", "2", "90,000 so'm"]]);
    expect(rpc.payloads("assign_to_designer")).toEqual([]);
  });

  it.each([
    ["an unknown name", "Vizitka", "Vizitka"],
    ["a name differing only in letter case", "banner", "banner"],
  ])("enters %s in the price list at the typed price", async (_, typed, shown) => {
    const { rpc } = desk({ create_service: 77 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    addItem(typed, "1200", "2");
    await waitFor(() => expect(cartRows()).toEqual([[shown, "1,200 so'm", "2", "2,400 so'm"]]));
    expect(rpc.payloads("create_service")).toEqual([{ name: typed, price: 1200 }]);
    await waitFor(() => expect(rpc.commands().filter((c) => c === "get_customers")).toHaveLength(2));
  });

  const quantitySays = () => {
    const id = screen.getByLabelText("Miqdor").getAttribute("aria-describedby");
    return id === null ? "" : document.getElementById(id)!.textContent;
  };

  it.each([
    ["a negative price", "-5", "1", ""],
    ["quantity 0", "100", "0", QUANTITY_NOT_POSITIVE],
    ["an empty quantity", "100", "", QUANTITY_NOT_POSITIVE],
  ])("adds nothing and sends nothing for %s; the quantity field says %j", async (_, price, quantity, said) => {
    const { rpc } = desk();
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    addItem("Vizitka", price, quantity);
    await act(async () => {});
    expect(cartRows()).toEqual([["Savatcha bo'sh"]]);
    expect(rpc.payloads("create_service")).toEqual([]);
    expect(quantitySays()).toBe(said);
  });

  it("Enter on a quantity of 0 says so under the field; a new quantity clears it and Enter adds the line", async () => {
    const { rpc } = desk();
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: "Banner" } });
    fireEvent.change(screen.getByLabelText("Miqdor"), { target: { value: "0" } });
    expect(quantitySays()).toBe("");
    fireEvent.keyDown(screen.getByLabelText("Miqdor"), { key: "Enter" });
    expect(quantitySays()).toBe(QUANTITY_NOT_POSITIVE);
    expect(screen.getByLabelText("Miqdor").getAttribute("aria-invalid")).toBe("true");
    fireEvent.change(screen.getByLabelText("Miqdor"), { target: { value: "2" } });
    expect(quantitySays()).toBe("");
    fireEvent.keyDown(screen.getByLabelText("Miqdor"), { key: "Enter" });
    await waitFor(() => expect(cartRows()).toEqual([["Banner", "45,000 so'm", "2", "90,000 so'm"]]));
  });

  it("a refused new service adds nothing and says why", async () => {
    const { rpc } = desk({ create_service: new Refusal("UNIQUE constraint failed") });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    addItem("Vizitka", "100", "1");
    await waitFor(() => expect(alerts).toEqual(["Xatolik: Xizmat yaratishda muammo - Error: UNIQUE constraint failed"]));
    expect(cartRows()).toEqual([["Savatcha bo'sh"]]);
  });

  it("the panel pays #45 with 150 000 under the type it shows, prints a receipt from the row and empties its fields", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const print = vi.fn();
    vi.stubGlobal("print", print);
    const { rpc } = desk({
      get_active_orders: [row(45, "Yangi", { total_amount: 200000, paid_amount: 20000, debt_amount: 180000 })],
      get_order_by_id: { id: 45, total_amount: 200000, paid_amount: 20000, debt_amount: 180000 },
    });
    await screen.findByText("#45");
    const panel = screen.getByTestId("payment-panel");
    fireEvent.change(within(panel).getByPlaceholderText("Masalan: 1024"), { target: { value: "#45" } });
    fireEvent.change(within(panel).getByPlaceholderText("0"), { target: { value: "150\u00a0000 so'm" } });
    expect((within(panel).getByRole("combobox") as HTMLSelectElement).value).toBe("Naqd");
    fireEvent.click(within(panel).getByText("To'lovni tasdiqlash"));
    await waitFor(() => expect(alerts).toEqual(["To'lov muvaffaqiyatli qabul qilindi!"]));
    expect(rpc.payloads("add_payment")).toEqual([{ orderId: 45, amount: 150000, paymentType: "Naqd" }]);
    expect((within(panel).getByPlaceholderText("Masalan: 1024") as HTMLInputElement).value).toBe("");
    const receipt = document.getElementById("print-section")!;
    expect(receipt.textContent).toContain("TO'LANDI:170,000 so'm");
    expect(receipt.textContent).toContain("QOLDIQ:30,000 so'm");
    expect(print).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(500));
    expect(print).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });

  it.each(["12.5", "-300", "1e9", "0x10", "١٢٣", "abc"])("the panel refuses the amount %j where it stands and sends nothing", async (typed) => {
    const { rpc } = desk({ get_active_orders: [row(45, "Yangi")] });
    await screen.findByText("#45");
    const panel = screen.getByTestId("payment-panel");
    fireEvent.change(within(panel).getByPlaceholderText("Masalan: 1024"), { target: { value: "45" } });
    fireEvent.change(within(panel).getByPlaceholderText("0"), { target: { value: typed } });
    fireEvent.click(within(panel).getByText("To'lovni tasdiqlash"));
    await act(async () => {});
    expect(within(panel).getByTestId("amount-problem").textContent).not.toBe("");
    expect((within(panel).getByPlaceholderText("0") as HTMLInputElement).value).toBe(typed);
    expect(rpc.payloads("add_payment")).toEqual([]);
    expect(alerts).toEqual([]);
  });

  it.each([
    // The debt as stored now, not the loaded row's (another desk took 300 000 since).
    [420000, "500 000", [OVER_DEBT_MESSAGE], []],
    [420000, "420 001", [OVER_DEBT_MESSAGE], []],
    [120000, "420 000", [OVER_DEBT_MESSAGE], []],
    [-80000, "1", [OVER_DEBT_MESSAGE], []],
    [420000, "420 000", [], [{ orderId: 45, amount: 420000, paymentType: "Naqd" }]],
  ])("the panel on a debt of %d takes %j: refusals %j, payments %j", async (debt, typed, refusals, payments) => {
    const { rpc } = desk({
      get_active_orders: [row(45, "Yangi", { total_amount: 726250, paid_amount: 306250, debt_amount: 420000 })],
      get_order_by_id: (p: Record<string, unknown>) => ({ id: p.orderId, total_amount: 726250, paid_amount: 726250 - debt, debt_amount: debt }),
    });
    await screen.findByText("#45");
    const panel = screen.getByTestId("payment-panel");
    fireEvent.change(within(panel).getByPlaceholderText("Masalan: 1024"), { target: { value: "45" } });
    fireEvent.change(within(panel).getByPlaceholderText("0"), { target: { value: typed } });
    fireEvent.click(within(panel).getByText("To'lovni tasdiqlash"));
    await waitFor(() => expect(rpc.commands()).toContain("get_order_by_id"));
    await act(async () => {});
    if (refusals.length > 0) await screen.findByText(OVER_DEBT_MESSAGE);
    else await waitFor(() => expect(alerts).toEqual(["To'lov muvaffaqiyatli qabul qilindi!"]));
    expect(rpc.payloads("get_order_by_id")).toEqual([{ orderId: 45 }]);
    expect(rpc.payloads("add_payment")).toEqual(payments);
    expect(screen.queryAllByText(OVER_DEBT_MESSAGE).map((e) => e.textContent)).toEqual(refusals);
    // A refused payment stays as typed.
    expect((within(panel).getByPlaceholderText("0") as HTMLInputElement).value).toBe(refusals.length > 0 ? typed : "");
  });

  it("the panel refuses a text without digits and keeps a refused payment as typed", async () => {
    const { rpc } = desk({ add_payment: new Refusal("Buyurtma topilmadi"), get_order_by_id: { id: 999, debt_amount: 500 } });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    const panel = screen.getByTestId("payment-panel");
    fireEvent.change(within(panel).getByPlaceholderText("Masalan: 1024"), { target: { value: "abc" } });
    fireEvent.change(within(panel).getByPlaceholderText("0"), { target: { value: "100" } });
    fireEvent.click(within(panel).getByText("To'lovni tasdiqlash"));
    await screen.findByText("Iltimos to'g'ri raqam kiriting!");
    expect(rpc.payloads("add_payment")).toEqual([]);
    fireEvent.change(within(panel).getByPlaceholderText("Masalan: 1024"), { target: { value: "999" } });
    fireEvent.change(within(panel).getByRole("combobox"), { target: { value: "Click" } });
    fireEvent.click(within(panel).getByText("To'lovni tasdiqlash"));
    await waitFor(() => expect(alerts).toEqual(["Xatolik: Error: Buyurtma topilmadi"]));
    expect(rpc.payloads("add_payment")).toEqual([{ orderId: 999, amount: 100, paymentType: "Click" }]);
    expect((within(panel).getByPlaceholderText("Masalan: 1024") as HTMLInputElement).value).toBe("999");
  });

  it("quick-add sends the typed texts unchanged, selects the new customer, and keeps the form when refused", async () => {
    const odd = `<script>alert(1)</script> Ali 😀 ${"x".repeat(10_000)}`;
    let refuse = true;
    const list = [...customers];
    const { rpc } = desk({
      get_customers: () => list,
      create_customer: (p: Record<string, unknown>) => {
        if (refuse) return new Refusal("UNIQUE constraint failed: customers.phone");
        list.push({ id: 9, name: String(p.name), phone: String(p.phone) });
        return 9;
      },
    });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    fireEvent.click(screen.getByText("Yangi qo'shish"));
    fireEvent.change(screen.getByPlaceholderText("Mijoz ismini kiriting..."), { target: { value: odd } });
    fireEvent.change(screen.getByPlaceholderText("+998..."), { target: { value: "+998 90 111-22-33" } });
    fireEvent.click(screen.getByText("Qo'shish"));
    await waitFor(() => expect(alerts).toEqual(["Xato: Error: UNIQUE constraint failed: customers.phone"]));
    expect((screen.getByPlaceholderText("Mijoz ismini kiriting...") as HTMLInputElement).value).toBe(odd);
    refuse = false;
    fireEvent.click(screen.getByText("Qo'shish"));
    await waitFor(() => expect(screen.queryByPlaceholderText("+998...")).toBeNull());
    expect(rpc.payloads("create_customer")).toEqual([
      { name: odd, phone: "+998 90 111-22-33", address: "", notes: "" },
      { name: odd, phone: "+998 90 111-22-33", address: "", notes: "" },
    ]);
    const shown = within(screen.getByTestId("customer-picker")).getAllByRole("combobox")[0] as HTMLInputElement;
    expect(shown.value).toBe(`${odd} (+998 90 111-22-33)`);
    expect(document.querySelector("script")).toBeNull();
  });

  it("the customer picker is a combobox: arrows move, Enter selects, Esc and leaving close it", async () => {
    const { rpc } = desk();
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    const picker = screen.getByTestId("customer-picker");
    const main = within(picker).getAllByRole("combobox")[0];
    fireEvent.focus(main);
    const search = screen.getByPlaceholderText("Qidirish...");
    expect(search.getAttribute("aria-expanded")).toBe("true");
    const listbox = screen.getByRole("listbox");
    expect(search.getAttribute("aria-controls")).toBe(listbox.id);
    const active = () => document.getElementById(search.getAttribute("aria-activedescendant") ?? "")?.textContent;
    expect(active()).toContain("Ali Valiyev");
    fireEvent.keyDown(search, { key: "ArrowDown" });
    expect(active()).toContain("Bekzod");
    fireEvent.keyDown(search, { key: "ArrowDown" });
    expect(active()).toContain("Bekzod");
    fireEvent.keyDown(search, { key: "ArrowUp" });
    fireEvent.keyDown(search, { key: "ArrowDown" });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect((main as HTMLInputElement).value).toBe("Bekzod (+998935554466)");
    expect(document.activeElement).toBe(main);

    fireEvent.click(main.parentElement as HTMLElement);
    fireEvent.change(screen.getByPlaceholderText("Qidirish..."), { target: { value: "ali" } });
    fireEvent.keyDown(screen.getByPlaceholderText("Qidirish..."), { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
    expect((main as HTMLInputElement).value).toBe("Bekzod (+998935554466)");

    fireEvent.click(main.parentElement as HTMLElement);
    fireEvent.blur(screen.getByPlaceholderText("Qidirish..."), { relatedTarget: screen.getByLabelText("Xizmat nomi") });
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("a long customer list draws only the rows near the active one, and End reaches the last", async () => {
    const many = Array.from({ length: 1000 }, (_, i) => ({ ...customers[0], id: i + 1, name: `Mijoz ${i + 1}`, phone: `+99890${String(i).padStart(7, "0")}` }));
    const { rpc } = desk({ get_customers: many });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    fireEvent.focus(within(screen.getByTestId("customer-picker")).getAllByRole("combobox")[0]);
    const listbox = await screen.findByRole("listbox");
    expect(listbox.querySelectorAll("[role=option]").length).toBeLessThan(60);
    const search = screen.getByPlaceholderText("Qidirish...");
    fireEvent.keyDown(search, { key: "End" });
    fireEvent.scroll(listbox);
    await waitFor(() => {
      const active = document.getElementById(search.getAttribute("aria-activedescendant") ?? "");
      expect(active?.textContent).toContain("Mijoz 1000");
    });
    fireEvent.keyDown(search, { key: "Enter" });
    expect(rpc.commands()).not.toContain("create_customer");
    expect((within(screen.getByTestId("customer-picker")).getAllByRole("combobox")[0] as HTMLInputElement).value).toContain("Mijoz 1000");
  });

  it("letters in the price field are named under it, and nothing is added or created", async () => {
    const { rpc } = desk();
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: "Stiker" } });
    fireEvent.change(screen.getByLabelText("Narxi"), { target: { value: "abc" } });
    expect(screen.getByTestId("amount-problem").textContent).toBe("Faqat raqam kiriting (masalan: 200 000)");
    fireEvent.click(screen.getByText("Savatchaga qo'shish"));
    fireEvent.keyDown(screen.getByLabelText("Xizmat nomi"), { key: "Enter" });
    await act(async () => {});
    expect(rpc.payloads("create_service")).toEqual([]);
    expect(cartRows()).toEqual([["Savatcha bo'sh"]]);
  });

  it("Enter in the service name adds the line; a banner of 3.5 counts 157,500 in the cart and in the total", async () => {
    const { rpc } = desk();
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    fireEvent.change(screen.getByLabelText("Miqdor"), { target: { value: "3.5" } });
    fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: "Banner" } });
    fireEvent.keyDown(screen.getByLabelText("Xizmat nomi"), { key: "Enter" });
    await waitFor(() => expect(cartRows()).toEqual([["Banner", "45,000 so'm", "3.5", "157,500 so'm"]]));
    fireEvent.change(screen.getByLabelText("Xizmat nomi"), { target: { value: "A3 Rangli nusxa" } });
    fireEvent.change(screen.getByLabelText("Miqdor"), { target: { value: "0.5" } });
    fireEvent.keyDown(screen.getByLabelText("Miqdor"), { key: "Enter" });
    await waitFor(() => expect(cartRows()).toHaveLength(2));
    expect(screen.getByTestId("cart-total").textContent).toBe("159,000 so'm");
    expect(rpc.payloads("create_service")).toEqual([]);
  });

  it("after a save with an initial payment the panel offers the order's debt, and the contract shows what was paid", async () => {
    const { rpc } = desk({ create_order: 60 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("Ali", "Ali Valiyev");
    addItem("Banner", null, "3.5", "kv.m");
    await waitFor(() => expect(cartRows()).toHaveLength(1));
    fireEvent.change(screen.getByDisplayValue("Naqd / Karta"), { target: { value: "nasiya" } });
    fireEvent.change(screen.getByLabelText(/Boshlang'ich to'lov/), { target: { value: "100 000 so'm" } });
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await waitFor(() => expect(rpc.payloads("create_order")).toHaveLength(1));
    expect(rpc.payloads("create_order")[0]).toMatchObject({ paymentType: "nasiya", initialPayment: 100000 });
    const panel = screen.getByTestId("payment-panel");
    await waitFor(() => expect((within(panel).getByPlaceholderText("0") as HTMLInputElement).value).toBe("57500"));
    const contract = document.getElementById("print-section")!.textContent;
    expect(contract).toContain("JAMI SUMMA:157,500 so'm");
    expect(contract).toContain("TO'LANDI:100,000 so'm");
    expect(contract).toContain("QOLDIQ:57,500 so'm");
  });

  it("an initial payment above the cart's total is refused and nothing is sent; the total itself is taken", async () => {
    const { rpc } = desk({ create_order: 62 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("Ali", "Ali Valiyev");
    addItem("Banner", null, "3.5", "kv.m");
    await waitFor(() => expect(cartRows()).toHaveLength(1));
    fireEvent.change(screen.getByDisplayValue("Naqd / Karta"), { target: { value: "nasiya" } });
    fireEvent.change(screen.getByLabelText(/Boshlang'ich to'lov/), { target: { value: "157 501" } });
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText(INITIAL_OVER_TOTAL);
    expect(rpc.payloads("create_order")).toEqual([]);
    expect(cartRows()).toHaveLength(1);
    fireEvent.click(within(screen.getByTestId("result-toast")).getByText("Yopish"));
    fireEvent.change(screen.getByLabelText(/Boshlang'ich to'lov/), { target: { value: "157 500" } });
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await waitFor(() => expect(rpc.payloads("create_order")).toHaveLength(1));
    expect(rpc.payloads("create_order")[0]).toMatchObject({ initialPayment: 157500 });
  });

  it("a refused initial payment keeps the form and sends nothing", async () => {
    const { rpc } = desk({ create_order: 61 });
    await waitFor(() => expect(rpc.commands()).toContain("get_active_orders"));
    await pickCustomer("Ali", "Ali Valiyev");
    addItem("Banner", null, "1");
    await waitFor(() => expect(cartRows()).toHaveLength(1));
    fireEvent.change(screen.getByDisplayValue("Naqd / Karta"), { target: { value: "nasiya" } });
    fireEvent.change(screen.getByLabelText(/Boshlang'ich to'lov/), { target: { value: "12.5" } });
    fireEvent.click(screen.getByText("Buyurtmani Tasdiqlash"));
    await screen.findByText("Boshlang'ich to'lov: Butun so'm kiriting, kasrsiz");
    expect(rpc.payloads("create_order")).toEqual([]);
    expect(cartRows()).toHaveLength(1);
  });

  it.each([
    ["kassir", { 1: ["Shartnomani Pechat Qilish", "Tahrirlash", "Pechatga yuborish / Tasdiqlash"], 2: ["Shartnomani Pechat Qilish", "Tahrirlash"], 3: ["Shartnomani Pechat Qilish", "Tahrirlash", "Yakunlash"] }],
    ["admin", { 1: ["Shartnomani Pechat Qilish", "Tahrirlash", "Pechatga yuborish / Tasdiqlash", "O'chirish"], 2: ["Shartnomani Pechat Qilish", "Tahrirlash", "Pechatga yuborish / Tasdiqlash", "O'chirish"], 3: ["Shartnomani Pechat Qilish", "Tahrirlash", "Yakunlash", "O'chirish"] }],
  ])("row actions for %s", async (role, expected) => {
    desk({ get_active_orders: [row(1, "Yangi"), row(2, "Tasdiqlash kutilmoqda"), row(3, "PECHATGA_OTKAZILDI")] }, role);
    await screen.findByText("#3");
    for (const [id, titles] of Object.entries(expected)) {
      const tr = document.querySelector(`tr[data-order-id="${id}"]`)!;
      expect(Array.from(tr.querySelectorAll("button")).map((b) => b.title)).toEqual(titles);
    }
  });

  it("completion goes through the confirm look; a refusal shows Xato and keeps the dialog, a success reloads and hides it", async () => {
    let refuse = true;
    const { rpc } = desk({
      get_active_orders: [row(3, "pechatda")],
      update_order_status: () => (refuse ? new Refusal("Failed to acquire lock") : null),
    });
    await screen.findByText("#3");
    fireEvent.click(screen.getByTitle("Yakunlash"));
    const dialog = screen.getByRole("dialog");
    expect(dialog.getAttribute("data-look")).toBe("confirm");
    expect(within(dialog).getByText("Ushbu buyurtmani yakunlangan deb belgilaysizmi?")).toBeTruthy();
    fireEvent.click(within(dialog).getByText("Tasdiqlash"));
    await screen.findByText("Xato: Error: Failed to acquire lock");
    expect(screen.getByText("Ushbu buyurtmani yakunlangan deb belgilaysizmi?")).toBeTruthy();
    refuse = false;
    const loadsBefore = rpc.payloads("get_active_orders").length;
    fireEvent.click(screen.getByText("Tasdiqlash"));
    await waitFor(() => expect(screen.queryByText("Ushbu buyurtmani yakunlangan deb belgilaysizmi?")).toBeNull());
    expect(rpc.payloads("update_order_status").at(-1)).toEqual({ orderId: 3, status: "Yakunlangan", reasonForRework: null, printerId: null });
    expect(rpc.payloads("get_active_orders").length).toBe(loadsBefore + 1);
  });

  it("delete confirmed sends delete_order with the id", async () => {
    const { rpc } = desk({ get_active_orders: [row(8, "Yangi")] }, "admin");
    await screen.findByText("#8");
    fireEvent.click(screen.getByTitle("O'chirish"));
    expect(screen.getByText("Buyurtmani o'chirish")).toBeTruthy();
    expect(screen.getByText("Bu amalni orqaga qaytarib bo'lmaydi!")).toBeTruthy();
    fireEvent.click(within(screen.getByRole("dialog")).getByText("O'chirish"));
    await waitFor(() => expect(rpc.payloads("delete_order")).toEqual([{ id: 8 }]));
  });

  it("a status_changed event reloads the list while a dialog is open and leaves the dialog as it was", async () => {
    let list = [row(1, "Yangi")];
    const { rpc } = desk({ get_active_orders: () => list }, "admin");
    await screen.findByText("#1");
    fireEvent.click(screen.getByTitle("Pechatga yuborish / Tasdiqlash"));
    fireEvent.change(within(screen.getByRole("dialog")).getByRole("combobox"), { target: { value: "5" } });
    list = [row(1, "Yangi"), row(2, "Yangi", { customer_name: "Bekzod" })];
    act(() => socket.handlers.get("status_changed")!({ orderId: 2, status: "Yangi" }));
    await screen.findByText("#2");
    expect(rpc.payloads("get_active_orders").length).toBe(2);
    const dialogSelect = within(screen.getByRole("dialog")).getByRole("combobox") as HTMLSelectElement;
    expect(dialogSelect.value).toBe("5");
  });

  it("prints an order from the list with titles from service_name, 500 ms after the detail arrives", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const print = vi.fn();
    vi.stubGlobal("print", print);
    desk({
      get_active_orders: [row(4, "Yangi")],
      get_order_by_id: {
        id: 4, customer_id: 1, customer_name: "Ali Valiyev", customer_phone: "", total_amount: 9000, paid_amount: 0, debt_amount: 9000,
        status: "Yangi", created_at: "2026-12-16 09:00:00",
        items: [{ id: 1, service_id: 10, service_name: "A3 Rangli nusxa", quantity: 3, price: 3000, unit: "dona", custom_name: null }],
      },
    });
    await screen.findByText("#4");
    fireEvent.click(screen.getByTitle("Shartnomani Pechat Qilish"));
    await waitFor(() => expect(document.getElementById("print-section")?.textContent).toContain("A3 Rangli nusxa"));
    await act(async () => vi.advanceTimersByTime(500));
    expect(print).toHaveBeenCalledTimes(1);
    vi.useRealTimers();
  });
});
