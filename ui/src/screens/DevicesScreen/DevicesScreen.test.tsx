import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { DevicesScreen } from "./DevicesScreen";

let devices: { id: number; device_id: string; user_agent: string; last_seen: string }[];
let rpc: ReturnType<typeof fakeRpc>;
let confirm: ReturnType<typeof vi.fn>;

beforeEach(() => {
  devices = [
    { id: 5, device_id: "b7c1-this", user_agent: "Mozilla/5.0 (X11; Linux x86_64) WebKit", last_seen: "2026-12-16 10:59:00" },
    { id: 2, device_id: "a1f0-other", user_agent: "", last_seen: "2026-12-01 08:00:00" },
  ];
  rpc = fakeRpc({
    get_devices: () => devices,
    delete_device: (payload: Record<string, unknown>) => {
      devices = devices.filter((d) => d.id !== (payload as { id: number }).id);
      return null;
    },
  });
  confirm = vi.fn(() => true);
  vi.stubGlobal("confirm", confirm);
});

describe("DevicesScreen", () => {
  it("shows one card per device in the order received, with its position and the count", async () => {
    render(<DevicesScreen />);
    const cards = await screen.findAllByTestId("device-card");
    expect(cards.map((c) => c.querySelector("[data-testid=device-id]")!.textContent)).toEqual(["b7c1-this", "a1f0-other"]);
    expect(cards[0].textContent).toContain("#1");
    expect(cards[1].textContent).toContain("#2");
    expect(cards[0].textContent).toContain("Mozilla/5.0 (X11; Linux x86_64) WebKit");
    expect(screen.getByTestId("device-count").textContent).toBe("2");
  });

  it("deletes a device only after the confirmation box says yes, then reloads", async () => {
    render(<DevicesScreen />);
    const cards = await screen.findAllByTestId("device-card");
    confirm.mockReturnValueOnce(false);
    fireEvent.click(cards[1].querySelector("button")!);
    expect(confirm).toHaveBeenCalledWith("Bu kompyuterni o'chirmoqchimisiz?");
    expect(rpc.commands()).toEqual(["get_devices"]);

    fireEvent.click(cards[1].querySelector("button")!);
    await waitFor(() => expect(screen.getAllByTestId("device-card")).toHaveLength(1));
    expect(rpc.payloads("delete_device")).toEqual([{ id: 2 }]);
    expect(rpc.commands()).toEqual(["get_devices", "delete_device", "get_devices"]);
  });

  it("says so when there are no devices, and logs a failed load", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    fakeRpc({
      get_devices: () => new Refusal("no such table: devices"),
    });
    render(<DevicesScreen />);
    await waitFor(() => expect(error).toHaveBeenCalledWith("Failed to load devices", expect.any(Error)));
    expect(screen.getByText("Hozircha hech qanday qurilma topilmadi")).toBeTruthy();
  });
});
