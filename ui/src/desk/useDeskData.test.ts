import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { fakeRpc, Refusal } from "../test/fakeRpc";
import { useDeskData } from "./useDeskData";

// get_active_orders answers only when the test lets it, in the order asked.
function heldLists() {
  const held: ((rows: unknown) => void)[] = [];
  const rpc = fakeRpc({ get_active_orders: () => new Promise((resolve) => held.push(resolve)) });
  const answer = async (rows: unknown) => {
    await vi.waitFor(() => expect(held.length).toBeGreaterThan(0));
    await act(async () => held.shift()!(rows));
  };
  return { rpc, held, answer };
}

const order = (id: number) => ({ id, customer_name: `Mijoz ${id}`, status: "Yangi" });

beforeEach(() => {
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("useDeskData's reload of the active orders", () => {
  it("a burst of reloads while one is on its way fetches once more after it, and every caller sees the later reply", async () => {
    const { rpc, held, answer } = heldLists();
    const { result } = renderHook(() => useDeskData());
    let resolved = 0;
    act(() => {
      for (let i = 0; i < 4; i++) void result.current.reloadActive().then(() => (resolved += 1));
    });
    await answer([order(1)]);
    expect(result.current.activeOrders).toEqual([order(1)]);
    // The first reply may predate the writes behind the later calls: nobody is done yet.
    expect(resolved).toBe(0);
    await answer([order(2), order(1)]);
    await vi.waitFor(() => expect(resolved).toBe(4));
    expect(result.current.activeOrders).toEqual([order(2), order(1)]);
    expect(rpc.commands()).toEqual(["get_active_orders", "get_active_orders"]);
    expect(held).toEqual([]);
  });

  it("a reload asked for after the last one ended fetches again", async () => {
    const { rpc, answer } = heldLists();
    const { result } = renderHook(() => useDeskData());
    let first!: Promise<void>;
    act(() => {
      first = result.current.reloadActive();
    });
    await answer([order(1)]);
    await first;
    act(() => void result.current.reloadActive());
    await answer([order(3)]);
    await vi.waitFor(() => expect(result.current.activeOrders).toEqual([order(3)]));
    expect(rpc.commands()).toEqual(["get_active_orders", "get_active_orders"]);
  });

  it("a failed reload keeps the list, goes to the console and lets the next one run", async () => {
    const replies: unknown[] = [[order(1)], new Refusal("database is locked"), [order(4)]];
    const rpc = fakeRpc({ get_active_orders: () => replies.shift() });
    const { result } = renderHook(() => useDeskData());
    await act(() => result.current.reloadActive());
    await act(() => result.current.reloadActive());
    expect(result.current.activeOrders).toEqual([order(1)]);
    expect(console.error).toHaveBeenCalledWith("get_active_orders failed:", expect.any(Error));
    await act(() => result.current.reloadActive());
    expect(result.current.activeOrders).toEqual([order(4)]);
    expect(rpc.commands()).toHaveLength(3);
  });
});
