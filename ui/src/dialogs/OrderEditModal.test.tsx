import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { OrderDetail } from "../lib/records";
import { fakeRpc, Refusal } from "../test/fakeRpc";
import { DEADLINE_INCOMPLETE } from "../components/DeadlineField";
import { clearPart, dateGroup, dateParts, leaveField, typeDate } from "../test/dateField";
import { OrderEditModal } from "./OrderEditModal";

// Typing a date part by part takes a few seconds when the suite runs in parallel.
vi.setConfig({ testTimeout: 20_000 });

const customers = [
  { id: 1, name: "Ali", phone: "1" },
  { id: 2, name: "Vali", phone: "2" },
];

function detail(patch: Partial<OrderDetail> = {}): OrderDetail {
  return {
    id: 12,
    customer_id: 1,
    customer_name: "Ali",
    customer_phone: "1",
    total_amount: 6000,
    paid_amount: 0,
    debt_amount: 6000,
    status: "Yangi",
    deadline: null,
    designer_id: 4,
    task_description: null,
    created_at: "2026-12-16 09:00:00",
    items: [
      { id: 31, service_id: 2, service_name: "A3", quantity: 2, price: 3000, unit: "dona", custom_name: null },
      { id: 32, service_id: 5, service_name: "Banner", quantity: 1, price: 0, unit: "kv.m", custom_name: "Banner 3x6" },
    ],
    ...patch,
  };
}

let alerts: string[];
beforeEach(() => {
  alerts = [];
  vi.stubGlobal("alert", (text: string) => alerts.push(text));
});

function open(order: OrderDetail | Refusal, onSaved = vi.fn(), onClose = vi.fn()) {
  const rpc = fakeRpc({ get_order_by_id: order, get_customers: customers });
  render(<OrderEditModal orderId={12} onClose={onClose} onSaved={onSaved} />);
  return { rpc, onSaved, onClose };
}

describe("OrderEditModal", () => {
  it("loads the order and the customers together, then shows the lines by custom or service name", async () => {
    const { rpc } = open(detail());
    expect(screen.getByText("Yuklanmoqda...")).toBeTruthy();
    expect(await screen.findByText("Buyurtmani O'zgartirish #12")).toBeTruthy();
    expect(rpc.commands().sort()).toEqual(["get_customers", "get_order_by_id"]);
    expect(rpc.payloads("get_order_by_id")).toEqual([{ orderId: 12 }]);
    const names = screen.getAllByLabelText("Xizmat nomi").map((i) => (i as HTMLInputElement).value);
    expect(names).toEqual(["A3", "Banner 3x6"]);
  });

  it("saves the edits: items as held with the edited fields, a cleared deadline as empty text", async () => {
    const { rpc, onSaved } = open(detail({ deadline: "2026-12-20T10:00", task_description: "eski" }));
    await screen.findByText("Buyurtmani O'zgartirish #12");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "2" } });
    for (const index of [4, 3, 2, 1, 0]) clearPart(index);
    fireEvent.change(document.querySelector("textarea")!, { target: { value: "yangi" } });
    fireEvent.change(screen.getAllByLabelText("Miqdor")[0], { target: { value: "2.5" } });
    fireEvent.change(screen.getAllByLabelText("Narx")[1], { target: { value: "" } });
    fireEvent.change(screen.getAllByLabelText("Xizmat nomi")[0], { target: { value: "A3 rangli" } });
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(rpc.payloads("update_order")).toEqual([
      {
        orderId: 12,
        customerId: 2,
        items: [
          { id: 31, service_id: 2, service_name: "A3", quantity: 2.5, price: 3000, unit: "dona", custom_name: "A3 rangli" },
          { id: 32, service_id: 5, service_name: "Banner", quantity: 1, price: 0, unit: "kv.m", custom_name: "Banner 3x6" },
        ],
        deadline: "",
        designerId: 4,
        taskDescription: "yangi",
      },
    ]);
  });

  it("sends a missing, untouched deadline as null and an order without items as an empty list", async () => {
    const { rpc } = open(detail({ items: [], designer_id: null }));
    await screen.findByText("Buyurtmani O'zgartirish #12");
    expect(screen.getByTestId("edit-items").childElementCount).toBe(0);
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(rpc.payloads("update_order")).toHaveLength(1));
    expect(rpc.payloads("update_order")[0]).toMatchObject({ items: [], deadline: null, designerId: null, taskDescription: null });
  });

  it("an empty deadline draws nothing; a partly typed one is named under the field and nothing is sent until it is whole", async () => {
    const { rpc, onSaved } = open(detail());
    await screen.findByText("Buyurtmani O'zgartirish #12");
    const group = dateGroup();
    const field = group.closest("[data-rac].group")!;
    expect(dateParts().every((p) => p.hasAttribute("data-placeholder"))).toBe(true);
    expect(field.hasAttribute("data-empty")).toBe(true);
    typeDate(group, "2");
    expect(field.hasAttribute("data-empty")).toBe(false);
    expect(screen.queryByTestId("deadline-problem")).toBeNull();
    leaveField();
    expect(screen.getByTestId("deadline-problem").textContent).toBe(DEADLINE_INCOMPLETE);
    fireEvent.click(screen.getByText("Saqlash"));
    await new Promise((r) => setTimeout(r, 20));
    expect(rpc.payloads("update_order")).toEqual([]);
    expect(onSaved).not.toHaveBeenCalled();

    typeDate(group, "201220261230");
    expect(screen.queryByTestId("deadline-problem")).toBeNull();
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(rpc.payloads("update_order")).toHaveLength(1);
    expect(rpc.payloads("update_order")[0]).toMatchObject({ deadline: "2026-12-20T12:30" });
  });

  it("a partly typed deadline that is cleared again saves as empty", async () => {
    const { rpc, onSaved } = open(detail({ deadline: "2026-12-20T10:00" }));
    await screen.findByText("Buyurtmani O'zgartirish #12");
    const group = dateGroup();
    const field = group.closest("[data-rac].group")!;
    expect(field.hasAttribute("data-empty")).toBe(false);
    clearPart(4);
    leaveField();
    expect(screen.getByTestId("deadline-problem")).toBeTruthy();
    for (const index of [3, 2, 1, 0]) clearPart(index);
    expect(screen.queryByTestId("deadline-problem")).toBeNull();
    expect(field.hasAttribute("data-empty")).toBe(true);
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(rpc.payloads("update_order")[0]).toMatchObject({ deadline: "" });
  });

  it("a failed load shows Xatolik and closes", async () => {
    const { onClose } = open(new Refusal("Buyurtma topilmadi"));
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(alerts).toEqual(["Xatolik: Error: Buyurtma topilmadi"]);
  });

  it("a refused save keeps the dialog and its edits; one save per click while it runs", async () => {
    let refuse!: () => void;
    const rpc = fakeRpc({
      get_order_by_id: detail(),
      get_customers: customers,
      update_order: () => new Promise((r) => (refuse = () => r(new Refusal("bad")))),
    });
    const onSaved = vi.fn();
    render(<OrderEditModal orderId={12} onClose={() => {}} onSaved={onSaved} />);
    await screen.findByText("Buyurtmani O'zgartirish #12");
    fireEvent.change(screen.getAllByLabelText("Miqdor")[0], { target: { value: "7" } });
    fireEvent.click(screen.getByText("Saqlash"));
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(rpc.payloads("update_order")).toHaveLength(1));
    refuse();
    await waitFor(() => expect(alerts).toEqual(["Xatolik: Error: bad"]));
    expect(onSaved).not.toHaveBeenCalled();
    expect((screen.getAllByLabelText("Miqdor")[0] as HTMLInputElement).value).toBe("7");
  });

  it("reads quantities and prices as typed: grouped digits and fractions of a quantity go, a refused text sends nothing", async () => {
    const { rpc, onSaved } = open(detail());
    await screen.findByText("Buyurtmani O'zgartirish #12");
    const [quantity] = screen.getAllByLabelText("Miqdor");
    const [price] = screen.getAllByLabelText("Narx");
    fireEvent.change(price, { target: { value: "12.5" } });
    expect(screen.getByTestId("amount-problem").textContent).toBe("Butun so'm kiriting, kasrsiz");
    fireEvent.click(screen.getByText("Saqlash"));
    await new Promise((r) => setTimeout(r, 20));
    expect(rpc.payloads("update_order")).toEqual([]);
    expect((price as HTMLInputElement).value).toBe("12.5");

    fireEvent.change(price, { target: { value: "45 000" } });
    fireEvent.change(quantity, { target: { value: "3.5" } });
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    const [sentItem] = (rpc.payloads("update_order")[0] as { items: { quantity: number; price: number }[] }).items;
    expect(sentItem).toMatchObject({ quantity: 3.5, price: 45000 });
  });
});
