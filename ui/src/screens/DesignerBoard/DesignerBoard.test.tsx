import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import type { OrderSummary } from "../../lib/records";
import type { User } from "../../lib/types";
import { DesignerBoard } from "./DesignerBoard";

type Handler = (payload?: unknown) => void;
const socket = vi.hoisted(() => ({
  handlers: new Map<string, Handler>(),
  urls: [] as string[],
  disconnected: 0,
}));

vi.mock("../../lib/SyncSocket", () => ({
  SyncSocket: (url: string) => {
    socket.urls.push(url);
    return {
      on: (event: string, handler: Handler) => socket.handlers.set(event, handler),
      disconnect: () => {
        socket.disconnected += 1;
      },
    };
  },
}));

const users: User[] = [
  { id: 1, username: "admin", role: "admin" },
  { id: 2, username: "lola", role: "dizayner" },
  { id: 3, username: "bek", role: "designer" },
  { id: 4, username: "olim", role: "Dizayner" },
];

function order(id: number, designer_id: number | null, status: string, extra: Partial<OrderSummary> = {}): OrderSummary {
  return {
    id,
    customer_name: "Ali",
    total_amount: 0,
    paid_amount: 0,
    debt_amount: 0,
    status,
    created_at: "2025-01-01 10:00:00",
    designer_id,
    task_description: null,
    deadline: null,
    ...extra,
  };
}

const card = (name: string) => document.querySelector<HTMLElement>(`section[aria-label="${name}"]`)!;
const cardNames = () => [...document.querySelectorAll("section")].map((section) => section.getAttribute("aria-label"));
const actionButtons = () =>
  [...document.querySelectorAll("button")].filter((b) => /Qabul qilish|Adminga yuborish/.test(b.textContent ?? ""));
type Report = (entries: { target: Element; isIntersecting: boolean }[]) => void;

/** An IntersectionObserver the test reports through; returns the reporters made. */
function stubObserver(): Report[] {
  const observed: Report[] = [];
  vi.stubGlobal(
    "IntersectionObserver",
    class {
      constructor(report: Report) {
        observed.push(report);
      }
      observe() {}
      unobserve() {}
      disconnect() {}
    },
  );
  return observed;
}

const tile = (id: number) => document.querySelector<HTMLElement>(`[data-order-id="${id}"]`);

describe("DesignerBoard", () => {
  let active: OrderSummary[];

  beforeEach(() => {
    socket.handlers.clear();
    socket.urls.length = 0;
    socket.disconnected = 0;
    active = [
      order(10, 2, "Dizaynerga yuborildi", { task_description: "Logo\nikki rang" }),
      order(11, 2, "Dizayn jarayonida"),
      order(12, 2, "Qayta ishlashga qaytarildi"),
      order(13, 2, "Tasdiqlash kutilmoqda"),
      order(14, 3, "Dizaynerga yuborildi"),
      order(15, null, "Dizaynerga yuborildi"),
      order(16, 4, "Dizaynerga yuborildi"),
      order(17, 1, "Dizaynerga yuborildi"),
    ];
  });

  it("shows one card per exact designer role, with buttons only on the own card's active tab", async () => {
    fakeRpc({ get_users: () => users, get_active_orders: () => active });
    render(<DesignerBoard user={users[1]} />);

    await waitFor(() => expect(tile(10)).not.toBeNull());
    expect(cardNames()).toEqual(["lola", "bek"]);
    // Orders of a non-designer (4, "Dizayner"; 1, admin) and unassigned ones sit on no card.
    for (const id of [15, 16, 17]) expect(tile(id)).toBeNull();

    const own = card("lola");
    expect(own.dataset.own).toBe("true");
    expect(own.textContent).toContain("(Siz)");
    expect(within(own).getByTestId("own-dot")).toBeTruthy();
    expect(card("bek").dataset.own).toBeUndefined();
    expect(card("bek").textContent).not.toContain("(Siz)");

    expect(tile(10)!.querySelector("button")!.textContent).toBe("Qabul qilish");
    expect(tile(11)!.querySelector("button")!.textContent).toBe(" Adminga yuborish");
    expect(tile(12)!.querySelector("button")).toBeNull();
    expect(tile(13)).toBeNull(); // awaiting approval is archive, not active
    expect(tile(14)!.querySelector("button")).toBeNull(); // another designer's card
    expect(tile(10)!.querySelector(".whitespace-pre-wrap")!.textContent).toBe("Logo\nikki rang");
    expect(tile(10)!.textContent).toContain("Vazifa (Tavsif)");
    expect(tile(11)!.textContent).not.toContain("Vazifa (Tavsif)");

    fireEvent.click(within(own).getByRole("tab", { name: "Arxiv" }));
    expect(tile(13)).not.toBeNull();
    expect(tile(10)).toBeNull();
    expect(tile(13)!.querySelector("button")).toBeNull();

    fireEvent.click(within(own).getByRole("tab", { name: "Barchasi" }));
    expect([10, 11, 12, 13].every((id) => tile(id) !== null)).toBe(true);
    expect(actionButtons()).toHaveLength(0);
    expect(socket.urls).toEqual(["http://127.0.0.1:3102"]);
  });

  it("gives an administrator who is not a designer no buttons at all", async () => {
    fakeRpc({ get_users: () => users, get_active_orders: () => active });
    render(<DesignerBoard user={users[0]} />);
    await waitFor(() => expect(tile(10)).not.toBeNull());
    expect(actionButtons()).toHaveLength(0);
  });

  it.each([
    ["Qabul qilish", 10, "Dizayn jarayonida"],
    [" Adminga yuborish", 11, "Tasdiqlash kutilmoqda"],
  ])("%s sends the status change once, then reloads", async (label, id, status) => {
    let release: () => void = () => {};
    const gate = new Promise<void>((resolve) => (release = resolve));
    const rpc = fakeRpc({
      get_users: () => users,
      get_active_orders: () => active,
      update_order_status: () => gate.then(() => null),
    });
    render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(tile(id)).not.toBeNull());

    const button = tile(id)!.querySelector("button")!;
    expect(button.textContent).toBe(label);
    fireEvent.click(button);
    fireEvent.click(button);
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(true));
    expect(rpc.payloads("update_order_status")).toEqual([{ orderId: id, status, reasonForRework: null, printerId: null }]);

    active = active.map((o) => (o.id === id ? { ...o, status } : o));
    await act(async () => release());
    await waitFor(() =>
      expect(rpc.commands()).toEqual(["get_users", "get_active_orders", "update_order_status", "get_users", "get_active_orders"]),
    );
  });

  it("shows a refused status change in the message box and leaves the order as it was", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const rpc = fakeRpc({
      get_users: () => users,
      get_active_orders: () => active,
      update_order_status: () => {
        return new Refusal("Buyurtma topilmadi");
      },
    });
    render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(tile(10)).not.toBeNull());
    fireEvent.click(tile(10)!.querySelector("button")!);
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xato: Error: Buyurtma topilmadi"));
    expect(rpc.commands()).toEqual(["get_users", "get_active_orders", "update_order_status"]);
    expect(tile(10)!.querySelector("button")!.textContent).toBe("Qabul qilish");
  });

  it("reloads on status_changed and keeps each card's chosen tab", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    const rpc = fakeRpc({ get_users: () => users, get_active_orders: () => active });
    const { unmount } = render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(tile(14)).not.toBeNull());

    fireEvent.click(within(card("lola")).getByRole("tab", { name: "Arxiv" }));
    active = [...active, order(20, 2, "Pechat qilinmoqda"), order(21, 3, "Dizayn jarayonida")];
    act(() => socket.handlers.get("status_changed")!({ orderId: 20, status: "Pechat qilinmoqda" }));

    await waitFor(() => expect(tile(20)).not.toBeNull());
    expect(tile(21)).not.toBeNull(); // bek's card stayed on its active tab
    expect(within(card("lola")).getByRole("tab", { name: "Arxiv" }).getAttribute("aria-selected")).toBe("true");
    expect(rpc.commands().filter((n) => n === "get_active_orders")).toHaveLength(2);
    expect(log).toHaveBeenCalledWith("Real-time status updated:", { orderId: 20, status: "Pechat qilinmoqda" });

    unmount();
    expect(socket.disconnected).toBe(1);
  });

  it("keeps what it showed when a loading fails", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    let fail = false;
    fakeRpc({
      get_users: () => users,
      get_active_orders: () => {
        if (fail) return new Refusal("disk");
        return active;
      },
    });
    render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(tile(10)).not.toBeNull());
    fail = true;
    fireEvent.click(screen.getByRole("button", { name: "Yangilash" }));
    await waitFor(() => expect(console.error).toHaveBeenCalled());
    expect(tile(10)).not.toBeNull();
  });

  it("renders only the tiles in view of a long card, in the service's order", async () => {
    const many = Array.from({ length: 3000 }, (_, i) => order(5000 - i, 2, "Dizaynerga yuborildi"));
    fakeRpc({ get_users: () => users, get_active_orders: () => many });
    render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(tile(5000)).not.toBeNull());
    const shown = [...card("lola").querySelectorAll<HTMLElement>("[data-order-id]")].map((t) => Number(t.dataset.orderId));
    expect(shown.length).toBeGreaterThan(3);
    expect(shown.length).toBeLessThan(40);
    expect(shown).toEqual(shown.map((_, i) => 5000 - i));
  });

  it("draws the lists in view on the first paint, the heads of cards near it, and the rest as they come near", async () => {
    const observed = stubObserver();
    // Cards 1000 px apart in a 768 px view: the first one's list is in view,
    // the second is near below it, the third far below.
    const place = vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      const index = [...document.querySelectorAll("section")].indexOf(this as HTMLElement);
      const top = index < 0 ? 0 : index * 1000;
      return { top, bottom: index < 0 ? 0 : top + 800, height: index < 0 ? 0 : 800 } as DOMRect;
    });
    const three = [...users, { id: 5, username: "nodir", role: "dizayner" }];
    active = [...active, order(30, 5, "Dizaynerga yuborildi"), order(31, 5, "Dizayn jarayonida")];
    const tiles = (name: string) => [...card(name).querySelectorAll<HTMLElement>("[data-order-id]")].map((t) => Number(t.dataset.orderId));
    try {
      fakeRpc({ get_users: () => three, get_active_orders: () => active });
      render(<DesignerBoard user={users[1]} />);
      await waitFor(() => expect(tile(10)).not.toBeNull());
      expect(within(card("bek")).getAllByRole("tab")).toHaveLength(3);
      expect(tiles("bek")).toEqual([]);
      expect(card("bek").querySelector('[aria-hidden="true"]')).not.toBeNull();
      expect(within(card("nodir")).queryByRole("tablist")).toBeNull();
      expect(tiles("nodir")).toEqual([]);

      // The observer's first report brings the near card's tiles; the far card waits.
      act(() =>
        observed.at(-1)!([
          { target: card("lola"), isIntersecting: true },
          { target: card("bek"), isIntersecting: true },
          { target: card("nodir"), isIntersecting: false },
        ]),
      );
      expect(tiles("bek")).toEqual([14]);
      expect(within(card("nodir")).queryByRole("tablist")).toBeNull();

      act(() => observed.at(-1)!([{ target: card("nodir"), isIntersecting: true }]));
      expect(tiles("nodir")).toEqual([30, 31]);
      expect(within(card("nodir")).getAllByRole("tab")).toHaveLength(3);
    } finally {
      place.mockRestore();
    }
  });

  it("shows a long card's list where it was left when the card comes near again", async () => {
    const observed = stubObserver();
    const many = Array.from({ length: 3000 }, (_, i) => order(5000 - i, 2, "Dizaynerga yuborildi"));
    fakeRpc({ get_users: () => users, get_active_orders: () => many });
    render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(tile(5000)).not.toBeNull());
    const list = () => card("lola").querySelector<HTMLElement>(".overflow-y-auto")!;
    list().scrollTop = 48 * 1000;
    fireEvent.scroll(list());
    await waitFor(() => expect(tile(5000)).toBeNull());
    const before = card("lola").querySelector<HTMLElement>("[data-order-id]")!.dataset.orderId;

    act(() => observed.at(-1)!([{ target: card("lola"), isIntersecting: false }]));
    expect(list()).toBeNull();
    act(() => observed.at(-1)!([{ target: card("lola"), isIntersecting: true }]));
    expect(list().scrollTop).toBe(48 * 1000);
    expect(card("lola").querySelector<HTMLElement>("[data-order-id]")!.dataset.orderId).toBe(before);
  });

  it("shows an empty tab's notice", async () => {
    fakeRpc({ get_users: () => users, get_active_orders: () => [] });
    render(<DesignerBoard user={users[1]} />);
    await waitFor(() => expect(within(card("bek")).getByText("Bu bo'limda ishlar yo'q")).toBeTruthy());
  });
});
