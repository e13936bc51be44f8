import { useCallback, useMemo, useState } from "react";
import type { Customer, OrderSummary, Service } from "../lib/records";
import { RpcClient } from "../lib/RpcClient";
import type { User } from "../lib/types";

export function isDesignerRole(role: string): boolean {
  return role === "dizayner" || role === "designer";
}

/**
 * The lists an order desk loads: customers, services and users one after the
 * other, then the active orders without waiting. A failure stops the chain and
 * goes to the console; the lists keep what they had.
 */
export function useDeskData() {
  const [customers, setCustomers] = useState<Customer[]>([]);
  const [services, setServices] = useState<Service[]>([]);
  const [users, setUsers] = useState<User[]>([]);
  const [activeOrders, setActiveOrders] = useState<OrderSummary[]>([]);

  const reloadActive = useCallback(async () => {
    try {
      setActiveOrders(await RpcClient<OrderSummary[]>("get_active_orders"));
    } catch (error) {
      console.error("get_active_orders failed:", error);
    }
  }, []);

  /** Resolves once customers, services and users are in; the active orders follow on their own. */
  const load = useCallback(async () => {
    try {
      setCustomers(await RpcClient<Customer[]>("get_customers"));
      setServices(await RpcClient<Service[]>("get_services"));
      setUsers(await RpcClient<User[]>("get_users"));
    } catch (error) {
      console.error("Loading the desk failed:", error);
      return;
    }
    void reloadActive();
  }, [reloadActive]);

  const printers = useMemo(() => users.filter((u) => u.role === "pechatchi"), [users]);
  const designers = useMemo(() => users.filter((u) => isDesignerRole(u.role)), [users]);

  return { customers, services, users, printers, designers, activeOrders, load, reloadActive };
}

export type DeskData = ReturnType<typeof useDeskData>;
