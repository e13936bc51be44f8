import { useCallback, useMemo, useRef, useState } from "react";
import type { Customer, OrderSummary, Service } from "../lib/records";
import type { CommandWithoutArgs, ListCommand, ListRow } from "../lib/commands";
import { RpcClient } from "../lib/RpcClient";
import type { User } from "../lib/types";
import { isDesigner, Role } from "../lib/vocabulary";

/**
 * The lists an order desk loads: customers, services and users one after the
 * other, then the active orders without waiting. A failure stops the chain and
 * goes to the console; the lists keep what they had.
 */
/** A list command's reply; anything but a list counts as a failure, so the desk never draws one. */
async function list<C extends ListCommand & CommandWithoutArgs>(command: C): Promise<ListRow<C>[]> {
  const data: unknown = await RpcClient(command);
  if (!Array.isArray(data)) throw new Error(`${command} did not answer with a list`);
  return data;
}

export function useDeskData() {
  const [customers, setCustomers] = useState<Customer[]>([]);
  const [services, setServices] = useState<Service[]>([]);
  const [users, setUsers] = useState<User[]>([]);
  const [activeOrders, setActiveOrders] = useState<OrderSummary[]>([]);

  // One reload at a time: a reload asked for while one is on its way runs
  // once after it, however many were asked for, so a burst of writes and
  // status events fetches the long list twice at most, and an older reply
  // never lands after a newer one. Every caller's promise resolves once the
  // list holds a reply fetched after its call.
  const reloading = useRef<Promise<void> | null>(null);
  const again = useRef(false);
  const reloadActive = useCallback(() => {
    if (reloading.current) {
      again.current = true;
      return reloading.current;
    }
    const run = async () => {
      do {
        again.current = false;
        try {
          setActiveOrders(await list("get_active_orders"));
        } catch (error) {
          console.error("get_active_orders failed:", error);
        }
      } while (again.current);
      reloading.current = null;
    };
    reloading.current = run();
    return reloading.current;
  }, []);

  /**
   * Resolves once customers, services and users are in; the active orders
   * follow on their own. The three lists reach the screen together when the
   * chain ends or stops, so the desk draws once for them, not once for each.
   */
  const load = useCallback(async () => {
    const got: { customers?: Customer[]; services?: Service[]; users?: User[] } = {};
    let complete = false;
    try {
      got.customers = await list("get_customers");
      got.services = await list("get_services");
      got.users = await list("get_users");
      complete = true;
    } catch (error) {
      console.error("Loading the desk failed:", error);
    }
    if (got.customers) setCustomers(got.customers);
    if (got.services) setServices(got.services);
    if (got.users) setUsers(got.users);
    if (complete) void reloadActive();
  }, [reloadActive]);

  const printers = useMemo(() => users.filter((u) => u.role === Role.printer), [users]);
  const designers = useMemo(() => users.filter((u) => isDesigner(u.role)), [users]);

  return { customers, services, users, printers, designers, activeOrders, load, reloadActive };
}

export type DeskData = ReturnType<typeof useDeskData>;
