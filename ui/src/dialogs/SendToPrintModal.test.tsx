import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { fakeRpc, Refusal } from "../test/fakeRpc";
import { SendToPrintModal } from "./SendToPrintModal";

const printers = [
  { id: 5, username: "pechat1", role: "pechatchi" },
  { id: 8, username: "pechat2", role: "pechatchi" },
];

function open(handlers: Record<string, unknown>, list = printers) {
  const rpc = fakeRpc(handlers);
  const props = {
    onClose: vi.fn(),
    onSent: vi.fn(),
    onPrinterCreated: vi.fn(async () => {}),
    onSendFailed: vi.fn(),
    onQuickAddFailed: vi.fn(),
  };
  const view = render(<SendToPrintModal show orderId={77} printers={list} {...props} />);
  return { rpc, view, ...props };
}

const select = () => screen.getByRole("combobox") as HTMLSelectElement;

describe("SendToPrintModal", () => {
  it.each([
    ["", null],
    ["8", 8],
  ])("Yuborish with selection %j sends printerId %s", async (choice, printerId) => {
    const { rpc, onSent } = open({});
    expect(Array.from(select().options).map((o) => [o.value, o.text])).toEqual([
      ["", "-- Pechatchi yo'q --"],
      ["5", "pechat1"],
      ["8", "pechat2"],
    ]);
    fireEvent.change(select(), { target: { value: choice } });
    fireEvent.click(screen.getByText("Yuborish"));
    await waitFor(() => expect(onSent).toHaveBeenCalledTimes(1));
    expect(rpc.payloads("update_order_status")).toEqual([
      { orderId: 77, status: "pechatga_otkazildi", reasonForRework: null, printerId },
    ]);
  });

  it("a refused hand-over reports Xato to the desk and stays open; a second click while it runs is ignored", async () => {
    let answer!: (v: unknown) => void;
    const { rpc, onSendFailed, onSent } = open({ update_order_status: () => new Promise((r) => (answer = r)) });
    fireEvent.click(screen.getByText("Yuborish"));
    fireEvent.click(screen.getByText("Yuborish"));
    await waitFor(() => expect(rpc.payloads("update_order_status")).toHaveLength(1));
    answer(new Refusal("Buyurtma topilmadi"));
    await waitFor(() => expect(onSendFailed).toHaveBeenCalledWith("Xato: Error: Buyurtma topilmadi"));
    expect(onSent).not.toHaveBeenCalled();
    expect(screen.getByText("Pechatga yuborish")).toBeTruthy();
  });

  it("quick-add creates a printer with the default password, reloads and selects it", async () => {
    const created = { id: 9, username: "Sardor", role: "pechatchi" };
    const { rpc, view, onPrinterCreated } = open({ create_user: 9 });
    fireEvent.click(screen.getByText("+ Yangi pechatchi"));
    expect(screen.getByText("Bekor qilish", { selector: "button.shrink-0" })).toBeTruthy();
    const add = screen.getByText("Qo'shish va Tanlash") as HTMLButtonElement;
    expect(add.disabled).toBe(true);
    expect(screen.getByPlaceholderText(/^Telegram ID \(ixtiyoriy, masalan \d{6}\)$/)).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Ismi (Username)"), { target: { value: "Sardor" } });
    onPrinterCreated.mockImplementation(async () => {
      view.rerender(
        <SendToPrintModal show orderId={77} printers={[...printers, created]} onClose={() => {}} onSent={() => {}} onPrinterCreated={onPrinterCreated} onSendFailed={() => {}} onQuickAddFailed={() => {}} />,
      );
    });
    fireEvent.click(add);
    await waitFor(() => expect(select().value).toBe("9"));
    expect(rpc.payloads("create_user")).toEqual([
      { username: "Sardor", passwordHash: "80716", role: "pechatchi", baseSalary: 0, telegramId: null },
    ]);
    expect(onPrinterCreated).toHaveBeenCalledTimes(1);
    fireEvent.click(screen.getByText("+ Yangi pechatchi"));
    expect((screen.getByPlaceholderText("Ismi (Username)") as HTMLInputElement).value).toBe("");
  });

  it("a refused quick-add is reported and the form stays open with what was typed", async () => {
    const { onQuickAddFailed } = open({ create_user: new Refusal("UNIQUE constraint failed: users.username") });
    fireEvent.click(screen.getByText("+ Yangi pechatchi"));
    fireEvent.change(screen.getByPlaceholderText("Ismi (Username)"), { target: { value: "pechat1" } });
    fireEvent.change(screen.getByPlaceholderText(/Telegram ID/), { target: { value: "123456" } });
    fireEvent.click(screen.getByText("Qo'shish va Tanlash"));
    await waitFor(() => expect(onQuickAddFailed).toHaveBeenCalledWith("Xato: Error: UNIQUE constraint failed: users.username"));
    expect((screen.getByPlaceholderText("Ismi (Username)") as HTMLInputElement).value).toBe("pechat1");
  });

  it("opens afresh for the next order: no printer chosen, form closed", () => {
    const { view } = open({});
    fireEvent.change(select(), { target: { value: "5" } });
    const rest = { printers, onClose() {}, onSent() {}, onPrinterCreated: async () => {}, onSendFailed() {}, onQuickAddFailed() {} };
    view.rerender(<SendToPrintModal show={false} orderId={77} {...rest} />);
    view.rerender(<SendToPrintModal show orderId={78} {...rest} />);
    expect(select().value).toBe("");
  });
});
