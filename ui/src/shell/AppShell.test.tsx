import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { json, stubFetch, type SentRequest } from "../test/fakeFetch";
import { AppShell } from "./AppShell";

const socket = vi.hoisted(() => {
  const handlers = new Map<string, (event: never) => void>();
  return {
    handlers,
    url: "",
    disconnected: false,
    emit(name: string, event: unknown) {
      const handler = handlers.get(name);
      if (!handler) throw new Error(`no handler for ${name}`);
      handler(event as never);
    },
  };
});

vi.mock("../lib/SyncSocket", () => ({
  SyncSocket: (url: string) => {
    socket.url = url;
    socket.disconnected = false;
    return {
      on: (name: string, handler: (event: never) => void) => socket.handlers.set(name, handler),
      disconnect: () => {
        socket.disconnected = true;
      },
    };
  },
}));

let sent: SentRequest[];

beforeEach(() => {
  socket.handlers.clear();
  sent = stubFetch(() => json({ success: true, data: null }));
});

function signedInAs(role: string, id = 7) {
  localStorage.setItem("currentUser", JSON.stringify({ id, username: "ali", role }));
}

const dialogTitle = () => document.getElementById("message-box-title")?.textContent;
const dialogText = () => screen.getByRole("alertdialog").querySelector("p")?.textContent;

describe("AppShell start", () => {
  it("on empty storage stores light, a tenant id and a device id and registers the device", async () => {
    render(<AppShell />);

    expect(screen.getByText("Boshqaruv tizimiga xavfsiz kirish")).toBeTruthy();
    expect(localStorage.getItem("theme")).toBe("light");
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    await waitFor(() => expect(sent.some((r) => (r.body as { command: string }).command === "register_device")).toBe(true));
    const deviceId = localStorage.getItem("device_id");
    expect(deviceId).toBeTruthy();
    const tenant = localStorage.getItem("bt_company_id");
    expect(tenant).toMatch(/^COMP-[0-9A-Z]{1,6}$/);
    const registration = sent.find((r) => (r.body as { command: string }).command === "register_device")!;
    expect(registration.body).toEqual({
      command: "register_device",
      payload: { device_id: deviceId, user_agent: navigator.userAgent },
      companyId: tenant,
    });
    expect(socket.url).toBe(import.meta.env.VITE_SYNC_SERVICE_A_URL);
  });

  it("keeps working when device registration fails", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    stubFetch(() => json({ success: false, error: "offline" }));
    render(<AppShell />);
    await waitFor(() => expect(error).toHaveBeenCalled());
    expect(screen.getByText("Brovan Telsima CRM")).toBeTruthy();
    expect(screen.queryByRole("alertdialog")).toBeNull();
  });

  it("applies a stored dark theme and disconnects the socket on unmount", () => {
    localStorage.setItem("theme", "dark");
    const { unmount } = render(<AppShell />);
    expect(document.documentElement.classList.contains("dark")).toBe(true);
    unmount();
    expect(socket.disconnected).toBe(true);
  });

  it.each([
    ["dizayner", "Dizaynerlar"],
    ["designer", "Dizaynerlar"],
    ["pechatchi", "Buyurtmalar (POS)"],
    ["admin", "Buyurtmalar (POS)"],
  ])("a stored %s opens on %s", (role, label) => {
    signedInAs(role);
    render(<AppShell />);
    const current = document.querySelector('nav [aria-current="page"]');
    expect(current?.textContent).toBe(label);
  });
});

describe("message box", () => {
  it.each([
    ["Xatolik: disk to'la", "Xatolik"],
    ["Saqlashda XATO bo'ldi", "Xatolik"],
    ["Muvaffaqiyatli saqlandi", "Xabar"],
    ["", "Xabar"],
  ])("alert(%j) is titled %s", (text, title) => {
    render(<AppShell />);
    act(() => window.alert(text));
    expect(dialogTitle()).toBe(title);
    expect(dialogText()).toBe(text);
  });

  it("replaces the text of an open box, closes on Yaxshi and gives back the alert on unmount", () => {
    const original = window.alert;
    const { unmount } = render(<AppShell />);
    expect(window.alert).not.toBe(original);
    act(() => window.alert("birinchi"));
    act(() => window.alert("ikkinchi"));
    expect(screen.getAllByRole("alertdialog")).toHaveLength(1);
    expect(dialogText()).toBe("ikkinchi");
    fireEvent.click(screen.getByText("Yaxshi"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    unmount();
    expect(window.alert).toBe(original);
  });
});

describe("sync service A events", () => {
  it.each([
    ["Yangi versiya chiqdi", "Xabar"],
    ["Eski versiyada xato bor", "Xatolik"],
  ])("force_update %j shows DIQQAT titled %s", (message, title) => {
    render(<AppShell />);
    act(() => socket.emit("force_update", { message }));
    expect(dialogText()).toBe(`DIQQAT: ${message}`);
    expect(dialogTitle()).toBe(title);
  });

  it("status_changed adds an unread notification that a click marks read, newest first", () => {
    signedInAs("admin");
    render(<AppShell />);
    act(() => socket.emit("status_changed", { orderId: 12, status: "Tayyor" }));
    act(() => socket.emit("status_changed", { orderId: 13, status: "Pechatda" }));
    expect(screen.getByTestId("notification-badge").textContent).toBe("2");

    fireEvent.click(screen.getByTestId("notification-bell"));
    const items = screen.getAllByRole("listitem").filter((li) => li.textContent?.includes("Buyurtma #"));
    expect(items.map((li) => li.querySelector("span span")?.textContent)).toEqual([
      "Buyurtma #13 statusi o'zgardi: Pechatda",
      "Buyurtma #12 statusi o'zgardi: Tayyor",
    ]);

    fireEvent.click(screen.getByText("Buyurtma #12 statusi o'zgardi: Tayyor"));
    expect(screen.getByTestId("notification-badge").textContent).toBe("1");

    fireEvent.click(screen.getByText("Tozalash"));
    expect(screen.getByText("Hozircha yangi xabarlar yo'q")).toBeTruthy();
    expect(screen.queryByTestId("notification-badge")).toBeNull();
  });
});

describe("signed-in shell", () => {
  it("shows Sozlamalar once, only to the administrator", async () => {
    signedInAs("admin");
    render(<AppShell />);
    fireEvent.click(screen.getByText("Sozlamalar"));
    // The screen is loaded on first use; give a loaded machine time to fetch it.
    expect(await screen.findAllByText("Sozlamalar va Zaxira", undefined, { timeout: 10_000 })).toHaveLength(1);
  });

  it("has no Sozlamalar for other roles", () => {
    signedInAs("Admin");
    render(<AppShell />);
    expect(screen.queryByText("Sozlamalar")).toBeNull();
  });

  it("signs out to the login screen and keeps tenant id, device id, theme and avatar", async () => {
    signedInAs("admin");
    localStorage.setItem("bt_company_id", "COMP-KEEP1");
    localStorage.setItem("avatar_7", "data:image/png;base64,AAAA");
    render(<AppShell />);
    await waitFor(() => expect(localStorage.getItem("device_id")).toBeTruthy());
    fireEvent.click(screen.getByText("Chiqish"));

    expect(screen.getByText("Brovan Telsima CRM")).toBeTruthy();
    expect(localStorage.getItem("currentUser")).toBeNull();
    expect(localStorage.getItem("bt_company_id")).toBe("COMP-KEEP1");
    expect(localStorage.getItem("device_id")).toBeTruthy();
    expect(localStorage.getItem("theme")).toBe("light");
    expect(localStorage.getItem("avatar_7")).toBe("data:image/png;base64,AAAA");
  });

  it.each([
    [2 * 1024 * 1024, true],
    [2 * 1024 * 1024 + 1, false],
  ])("an avatar of %i bytes is accepted: %s", async (size, accepted) => {
    signedInAs("admin");
    render(<AppShell />);
    const file = new File([new Uint8Array(size)], "me.png", { type: "image/png" });
    fireEvent.change(document.getElementById("avatar-upload")!, { target: { files: [file] } });

    if (accepted) {
      await waitFor(() => expect(localStorage.getItem("avatar_7")).toMatch(/^data:image\/png;base64,/));
      expect(screen.queryByRole("alertdialog")).toBeNull();
    } else {
      expect(dialogText()).toBe(
        "Rasm hajmi 2MB dan oshmasligi kerak! (Tavsiya: 1:1 formatda 200x200 yoki shunga yaqin piksel)",
      );
      expect(localStorage.getItem("avatar_7")).toBeNull();
    }
  });
});
