import { Brush, RefreshCw } from "lucide-react";
import { useCallback, useMemo, useRef, useState } from "react";
import { useEffectAfterPaint } from "../../components/useEffectAfterPaint";
import { flushSync } from "react-dom";
import { RpcClient } from "../../lib/RpcClient";
import { settings } from "../../lib/settings";
import { SyncSocket } from "../../lib/SyncSocket";
import type { OrderSummary } from "../../lib/records";
import type { User } from "../../lib/types";
import { isDesigner } from "../../lib/vocabulary";
import { DesignerCard } from "./DesignerCard";
import type { CardTab } from "./designStatus";
import { useNearCards } from "./useNearCards";
import { Button } from "../../components/Button";

const noOrders: OrderSummary[] = [];

interface DesignerBoardProps {
  user: User;
}

/** One card per designer with the orders assigned to them; live through sync service B. */
export function DesignerBoard({ user }: DesignerBoardProps) {
  const [designers, setDesigners] = useState<User[]>([]);
  const [orders, setOrders] = useState<OrderSummary[]>([]);
  const [tabs, setTabs] = useState<Record<number, CardTab>>({});
  const [busy, setBusy] = useState<ReadonlySet<number>>(new Set());
  const sending = useRef(new Set<number>());
  // Each card's tiles are on the shared list window (useListWindow), which
  // windows the rows of one scrolling box. The cards themselves cannot be:
  // they stand in a grid of one to four columns in the page's own scroll,
  // with heights that follow their tabs, so the board draws a far card as its
  // kept height instead (useNearCards), and content-visibility spares the web
  // view the layout of those empty boxes.
  const cards = useNearCards();

  // Loadings may overlap (event, refresh, action); whichever answers last is shown.
  const load = useCallback(async () => {
    try {
      const users = await RpcClient("get_users");
      const active = await RpcClient("get_active_orders");
      // Drawn in the task that brings the data, not a frame later.
      flushSync(() => {
        setDesigners(users.filter((u) => isDesigner(u.role)));
        setOrders(active.filter((order) => order.designer_id != null));
      });
    } catch (error) {
      console.error(error);
    }
  }, []);

  useEffectAfterPaint(() => {
    void load();
    const socket = SyncSocket(settings.syncServiceBUrl);
    socket.on("connect", () => console.log("Connected to sync server"));
    socket.on("status_changed", (payload: unknown) => {
      console.log("Real-time status updated:", payload);
      void load();
    });
    return () => {
      socket.disconnect();
    };
  }, [load]);

  const changeStatus = useCallback(
    async (orderId: number, status: string) => {
      // One change at a time per order: a second click must not send it twice.
      if (sending.current.has(orderId)) return;
      sending.current.add(orderId);
      setBusy(new Set(sending.current));
      try {
        await RpcClient("update_order_status", { orderId, status, reasonForRework: null, printerId: null });
        await load();
      } catch (error) {
        window.alert(`Xato: ${String(error)}`);
      } finally {
        sending.current.delete(orderId);
        setBusy(new Set(sending.current));
      }
    },
    [load],
  );
  const onTab = useCallback((designerId: number, tab: CardTab) => setTabs((current) => ({ ...current, [designerId]: tab })), []);

  const byDesigner = useMemo(() => {
    const groups = new Map<number, OrderSummary[]>();
    for (const order of orders) {
      const id = order.designer_id as number;
      const group = groups.get(id);
      if (group) group.push(order);
      else groups.set(id, [order]);
    }
    return groups;
  }, [orders]);

  return (
    <div className="space-y-6">
      <div className="flex items-center justify-between">
        <h2 className="flex items-center gap-2 text-2xl font-bold text-slate-900 dark:text-white">
          <Brush className="h-6 w-6 text-indigo-600 dark:text-indigo-400" />
          Dizaynerlar Doskasi
        </h2>
        <Button
          variant="plain"
          type="button"
          onClick={() => void load()}
          aria-label="Yangilash"
          title="Yangilash"
          className="rounded-xl border border-slate-200 bg-white p-2.5 text-slate-600 hover:bg-slate-50 dark:border-slate-700 dark:bg-slate-800 dark:text-slate-300 dark:hover:bg-slate-700"
        >
          <RefreshCw className="h-5 w-5" />
        </Button>
      </div>
      {/* A card needs about 300 px for its three tabs and its buttons on one line each: two beside the menu at 1024 px, four from 1536. */}
      <div className="grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3 2xl:grid-cols-4">
        {designers.map((designer) => (
          <DesignerCard
            key={designer.id}
            designer={designer}
            orders={byDesigner.get(designer.id) ?? noOrders}
            own={designer.id === user.id}
            tab={tabs[designer.id] ?? "faol"}
            onTab={onTab}
            busy={busy}
            onStatus={changeStatus}
            reach={cards.reachOf(designer.id)}
            watch={cards.watch(designer.id)}
          />
        ))}
      </div>
    </div>
  );
}
