import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { NOT_A_NUMBER, NO_NEGATIVE, WHOLE_SOUM_ONLY } from "../../lib/amount";
import type { Service } from "../../lib/records";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { ServicesScreen } from "./ServicesScreen";

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });

describe("ServicesScreen", () => {
  it("lists every service with its uz-UZ price, the catch-all included", async () => {
    fakeRpc({
      get_services: () => [
        { id: 0, name: "Boshqa (Maxsus)", price: 0 },
        { id: 1, name: "Banner", price: 45000 },
      ],
    });
    render(<ServicesScreen />);
    await waitFor(() => expect(screen.getByText("Boshqa (Maxsus)")).toBeTruthy());
    // uz-UZ groups digits with no-break spaces.
    expect(screen.getByText("Banner").closest("tr")!.textContent).toContain("45\u00a0000 so'm");
  });

  it.each([
    ["45 000 so'm", 45000],
    ["45\u00a0000", 45000],
    ["1,250,000", 1250000],
  ])("a price typed %j is sent as %s, then the form empties", async (typed, sentPrice) => {
    const services: Service[] = [];
    const rpc = fakeRpc({
      get_services: () => services,
      create_service: () => {
        services.push({ id: 5, name: "Banner", price: sentPrice });
        return 5;
      },
    });
    render(<ServicesScreen />);
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_services"]));
    type("Masalan: Banner (m²)", "Banner");
    type("50000", typed);
    fireEvent.submit(document.querySelector("form")!);
    await waitFor(() => expect(rpc.commands()).toEqual(["get_services", "create_service", "get_services"]));
    expect(rpc.payloads("create_service")).toEqual([{ name: "Banner", price: sentPrice }]);
    expect((screen.getByPlaceholderText("50000") as HTMLInputElement).value).toBe("");
    expect((screen.getByPlaceholderText("Masalan: Banner (m²)") as HTMLInputElement).value).toBe("");
  });

  it.each([
    ["12.5", WHOLE_SOUM_ONLY],
    ["so'm", NOT_A_NUMBER],
    ["yo'q", NOT_A_NUMBER],
    ["-100", NO_NEGATIVE],
  ])("a price typed %j is refused under the field and nothing is sent", async (typed, message) => {
    const rpc = fakeRpc({ get_services: () => [], create_service: () => 5 });
    render(<ServicesScreen />);
    await waitFor(() => expect(screen.getByText("Xizmatlar topilmadi.")).toBeTruthy());
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_services"]));
    type("Masalan: Banner (m²)", "Banner");
    type("50000", typed);
    fireEvent.submit(document.querySelector("form")!);
    await act(async () => {});
    expect(screen.getByTestId("amount-problem").textContent).toBe(message);
    expect(rpc.commands()).toEqual(["get_services"]);
    expect((screen.getByPlaceholderText("50000") as HTMLInputElement).value).toBe(typed);
  });

  it("a refused add keeps what was typed", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    fakeRpc({
      get_services: () => [],
      create_service: () => {
        return new Refusal("UNIQUE constraint failed: services.name");
      },
    });
    render(<ServicesScreen />);
    type("Masalan: Banner (m²)", "Banner");
    type("50000", "45 000");
    fireEvent.submit(document.querySelector("form")!);
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xatolik: Error: UNIQUE constraint failed: services.name"));
    expect((screen.getByPlaceholderText("50000") as HTMLInputElement).value).toBe("45 000");
    expect(screen.getByText("Xizmatlar topilmadi.")).toBeTruthy();
  });

  it("deletes after the confirmation and reloads", async () => {
    let services: Service[] = [{ id: 3, name: "Vizitka", price: 100 }];
    const rpc = fakeRpc({
      get_services: () => services,
      delete_service: () => {
        services = [];
        return null;
      },
    });
    render(<ServicesScreen />);
    await waitFor(() => expect(screen.getByText("Vizitka")).toBeTruthy());
    fireEvent.click(screen.getByTitle("O'chirish"));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain("Xizmatni o'chirish");
    expect(dialog.textContent).toContain("Rostdan ham ushbu xizmatni o'chirmoqchimisiz?");
    fireEvent.click(within(dialog).getByText("O'chirish"));
    await waitFor(() => expect(screen.getByText("Xizmatlar topilmadi.")).toBeTruthy());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(rpc.payloads("delete_service")).toEqual([{ id: 3 }]);
  });
});
