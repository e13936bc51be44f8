import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Material } from "../../lib/records";
import { NOT_A_NUMBER, NO_NEGATIVE } from "../../lib/amount";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { StockScreen } from "./StockScreen";

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });

describe("StockScreen", () => {
  let materials: Material[];
  let rpc: ReturnType<typeof fakeRpc>;
  beforeEach(() => {
    materials = [{ id: 1, name: "Banner", unit: "kv.m", stock: 2.5 }];
    rpc = fakeRpc({
      get_materials: () => materials,
      create_material: (p: Record<string, unknown>) => {
        const { name, unit, initialQuantity } = p as { name: string; unit: string; initialQuantity: number };
        materials = [...materials, { id: 2, name, unit, stock: initialQuantity }];
        return 2;
      },
      add_inventory_stock: (p: Record<string, unknown>) => {
        const { materialId, quantity } = p as { materialId: number; quantity: number };
        materials = materials.map((m) => (m.id === materialId ? { ...m, stock: m.stock + quantity } : m));
        return null;
      },
    });
  });

  const stockOf = (name: string) => screen.getByText(name).closest("tr")!.querySelector('[data-testid="stock"]')!.textContent;

  it.each([
    ["", "dona", 0],
    ["2.5", "rulon", 2.5],
    ["1 250.5", "metr", 1250.5],
  ])("an opening quantity %j is sent as %s; the unit stays after the save", async (typed, unit, quantity) => {
    render(<StockScreen />);
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_materials"]));
    type("Masalan: Banner (qalin)", "Plyonka");
    fireEvent.change(screen.getByRole("combobox"), { target: { value: unit } });
    expect(screen.getByText(`Qoldiq (${unit})`)).toBeTruthy();
    type("0", typed);
    fireEvent.submit(document.querySelector("form")!);
    await waitFor(() => expect(rpc.commands()).toEqual(["get_materials", "create_material", "get_materials"]));
    expect(rpc.payloads("create_material")[0]).toEqual({ name: "Plyonka", unit, initialQuantity: quantity });
    await waitFor(() => expect(stockOf("Plyonka")).toBe(`${quantity} ${unit}`));
    expect((screen.getByRole("combobox") as HTMLSelectElement).value).toBe(unit);
    expect((screen.getByPlaceholderText("Masalan: Banner (qalin)") as HTMLInputElement).value).toBe("");
  });

  it.each([
    ["abc", NOT_A_NUMBER],
    ["-1", NO_NEGATIVE],
  ])("an opening quantity %j is refused under the field and nothing is sent", async (typed, message) => {
    render(<StockScreen />);
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_materials"]));
    type("Masalan: Banner (qalin)", "Plyonka");
    type("0", typed);
    fireEvent.submit(document.querySelector("form")!);
    await act(async () => {});
    expect(screen.getByTestId("amount-problem").textContent).toBe(message);
    expect(rpc.commands()).toEqual(["get_materials"]);
  });

  it("starts at kv.m with the six units in order", () => {
    render(<StockScreen />);
    const options = [...screen.getByRole("combobox").querySelectorAll("option")].map((o) => [o.value, o.textContent]);
    expect(options).toEqual([
      ["kv.m", "kv.m"],
      ["dona", "Dona"],
      ["metr", "Metr"],
      ["kg", "kg"],
      ["litr", "Litr"],
      ["rulon", "Rulon"],
    ]);
    expect((screen.getByRole("combobox") as HTMLSelectElement).value).toBe("kv.m");
  });

  it("receives in place: 2.5 on 2.5 shows 5; zero, negative and empty send nothing", async () => {
    render(<StockScreen />);
    await waitFor(() => expect(stockOf("Banner")).toBe("2.5 kv.m"));
    const open = () => fireEvent.click(screen.getByText("Kirim qilish"));
    const field = () => screen.getByLabelText("Kirim miqdori") as HTMLInputElement;

    open();
    expect(document.activeElement).toBe(field());
    for (const quantity of ["", "0", "-1", "abc"]) {
      fireEvent.change(field(), { target: { value: quantity } });
      fireEvent.click(screen.getByLabelText("Kirim"));
    }
    expect(screen.getByTestId("amount-problem").textContent).toBe(NOT_A_NUMBER);
    await act(async () => {});
    expect(rpc.commands()).toEqual(["get_materials"]);

    fireEvent.click(screen.getByLabelText("Yopish"));
    expect(screen.queryByLabelText("Kirim miqdori")).toBeNull();
    open();
    expect(field().value).toBe("");
    fireEvent.change(field(), { target: { value: "2.5" } });
    fireEvent.click(screen.getByLabelText("Kirim"));
    fireEvent.click(screen.getByLabelText("Kirim"));
    await waitFor(() => expect(stockOf("Banner")).toBe("5 kv.m"));
    expect(rpc.payloads("add_inventory_stock")).toEqual([{ materialId: 1, quantity: 2.5 }]);
    expect(screen.queryByLabelText("Kirim miqdori")).toBeNull();
  });

  it("a refused receipt keeps the field open with its quantity", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    fakeRpc({
      get_materials: () => materials,
      add_inventory_stock: () => {
        return new Refusal("FOREIGN KEY constraint failed");
      },
    });
    render(<StockScreen />);
    await waitFor(() => expect(screen.getByText("Kirim qilish")).toBeTruthy());
    fireEvent.click(screen.getByText("Kirim qilish"));
    fireEvent.change(screen.getByLabelText("Kirim miqdori"), { target: { value: "3" } });
    fireEvent.click(screen.getByLabelText("Kirim"));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xato: Error: FOREIGN KEY constraint failed"));
    expect((screen.getByLabelText("Kirim miqdori") as HTMLInputElement).value).toBe("3");
  });

  it("deletes after the confirmation; an empty store shows its notice", async () => {
    fakeRpc({
      get_materials: () => materials,
      delete_material: () => {
        materials = [];
        return null;
      },
    });
    render(<StockScreen />);
    await waitFor(() => expect(screen.getByText("Banner")).toBeTruthy());
    fireEvent.click(screen.getByTitle("O'chirish"));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain("Materialni o'chirish");
    expect(dialog.textContent).toContain("Rostdan ham ushbu materialni o'chirmoqchimisiz?");
    fireEvent.click(within(dialog).getByText("O'chirish"));
    await waitFor(() =>
      expect(screen.getByText("Omborda hozircha materiallar yo'q. Yuqoridan yangi material qo'shing.")).toBeTruthy(),
    );
  });
});
