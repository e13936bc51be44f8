import { Archive, Check, Clock, Info, Layers, Zap } from "lucide-react";
import { memo, useCallback, useRef } from "react";
import { useListWindow } from "../../components/useListWindow";
import type { OrderSummary } from "../../lib/records";
import type { User } from "../../lib/types";
import { AWAITING_APPROVAL, IN_DESIGN, SENT_TO_DESIGNER, inTab, type CardTab } from "./designStatus";
import { dueText } from "./dueText";
import { HEAD_PX, type Reach } from "./useNearCards";
import { Button } from "../../components/Button";

interface DesignerCardProps {
  designer: User;
  orders: OrderSummary[];
  own: boolean;
  tab: CardTab;
  onTab: (designerId: number, tab: CardTab) => void;
  /** Order ids whose status change is still on its way: their buttons wait. */
  busy: ReadonlySet<number>;
  onStatus: (orderId: number, status: string) => void;
  /** How much of the card is drawn: see useNearCards. */
  reach: Reach;
  watch: (element: HTMLElement | null) => void;
}

const tabs: { key: CardTab; label: string; icon: typeof Zap }[] = [
  { key: "faol", label: " Faol", icon: Zap },
  { key: "arxiv", label: " Arxiv", icon: Archive },
  { key: "barchasi", label: " Barchasi", icon: Layers },
];

// The card's list scrolls inside itself with a thin grey-blue bar.
const thinScrollBar =
  "[&::-webkit-scrollbar]:w-1 [&::-webkit-scrollbar-track]:bg-transparent [&::-webkit-scrollbar-thumb]:rounded-full " +
  "[&::-webkit-scrollbar-thumb]:bg-[#cbd5e1] dark:[&::-webkit-scrollbar-thumb]:bg-[#475569]";

// A far card skips its layout and painting, and counts as a card with a full
// list (content box: the head and the tabs, HEAD_PX, and the list). Near cards
// go without: a skipped card would be laid out on its own for every
// measurement of its tiles.
const offView = "[content-visibility:auto] [contain-intrinsic-size:auto_calc(100vh-246px)]";

// A tile's height for the room a far card's list keeps, and the first guess
// of the card's row window: a tile is taller than a table row.
const TILE_ESTIMATE = 80;

/** One designer's card; it draws again only when its own props change. */
export const DesignerCard = memo(function DesignerCard({
  designer,
  orders,
  own,
  tab,
  onTab,
  busy,
  onStatus,
  reach,
  watch,
}: DesignerCardProps) {
  const shown = orders.filter((order) => inTab(order.status, tab));
  // The list is as tall as the window less 350 px, so a few tiles fill it;
  // with dozens of cards on the board, each windows early and draws little ahead.
  const view = useListWindow<HTMLDivElement>({
    count: shown.length,
    estimate: TILE_ESTIMATE,
    viewHeight: Math.max(window.innerHeight - 350, 200),
    threshold: 24,
    overscan: 2,
  });
  const drawn = shown.slice(view.first, view.last);
  // The list's box leaves the page while the card is far from the view; it comes back scrolled where it was left.
  const kept = useRef(0);
  const { box: boxRef } = view;
  const listBox = useCallback(
    (element: HTMLDivElement | null) => {
      boxRef.current = element;
      if (element && element.scrollTop !== kept.current) element.scrollTop = kept.current;
    },
    [boxRef],
  );

  return (
    <section
      ref={watch}
      aria-label={designer.username}
      data-designer-id={designer.id}
      data-own={own ? "true" : undefined}
      className={`flex flex-col rounded-2xl border bg-white p-4 shadow-sm ${reach === "far" ? offView : ""} dark:bg-slate-800 ${
        own ? "border-indigo-500 ring-2 ring-indigo-200 dark:ring-indigo-900" : "border-slate-200 dark:border-slate-700"
      }`}
    >
      {reach === "far" ? (
        // Far from the view: the card's contents come once it scrolls near. As
        // tall as its head, tabs and tiles would be (the list's own limit cuts
        // it), so the cards keep their places when they come.
        <div
          aria-hidden="true"
          style={{ height: `calc(${HEAD_PX}px + min(${shown.length * TILE_ESTIMATE}px, 100vh - 350px))` }}
        />
      ) : (
        <>
          <CardHead designer={designer} own={own} tab={tab} onTab={onTab} />
          <div
            ref={listBox}
            onScroll={(event) => (kept.current = event.currentTarget.scrollTop)}
            className={`max-h-[calc(100vh-350px)] overflow-y-auto pr-1 ${thinScrollBar}`}
          >
            {reach === "head" ? (
              // The list is out of view: its tiles come a frame later, in the room kept here.
              <div aria-hidden="true" style={{ height: shown.length * TILE_ESTIMATE }} />
            ) : shown.length === 0 ? (
              <p className="flex flex-col items-center gap-2 py-8 text-sm text-slate-500 dark:text-slate-400">
                <Info className="h-6 w-6" />
                Bu bo'limda ishlar yo'q
              </p>
            ) : (
              <div style={{ paddingTop: view.padTop, paddingBottom: view.padBottom }}>
                {drawn.map((order, i) => (
                  <div key={order.id} ref={view.measure} data-index={view.first + i} className="pb-2">
                    <OrderTile order={order} actions={own && tab === "faol"} busy={busy.has(order.id)} onStatus={onStatus} />
                  </div>
                ))}
              </div>
            )}
          </div>
        </>
      )}
    </section>
  );
});

interface CardHeadProps {
  designer: User;
  own: boolean;
  tab: CardTab;
  onTab: (designerId: number, tab: CardTab) => void;
}

function CardHead({ designer, own, tab, onTab }: CardHeadProps) {
  return (
    <>
      <header className="mb-3 flex items-center gap-3">
        <div className="relative flex h-11 w-11 shrink-0 items-center justify-center rounded-xl bg-gradient-to-br from-indigo-500 to-purple-600 text-lg font-bold text-white">
          {designer.username.charAt(0).toUpperCase()}
          {own && (
            <span
              data-testid="own-dot"
              className="absolute -right-1 -top-1 h-3 w-3 rounded-full border-2 border-white bg-emerald-500 dark:border-slate-800"
            />
          )}
        </div>
        <div className="min-w-0">
          <h3 className="truncate font-bold text-slate-900 dark:text-white">{designer.username}</h3>
          <p className="text-xs text-slate-500 dark:text-slate-400">
            ID: {designer.id}
            {own && <span className="ml-1 font-semibold text-indigo-600 dark:text-indigo-400">(Siz)</span>}
          </p>
        </div>
      </header>

      <div role="tablist" className="mb-3 grid grid-cols-3 gap-1 rounded-xl bg-slate-100 p-1 dark:bg-slate-900">
        {tabs.map(({ key, label, icon: Icon }) => (
          <Button
            variant="plain"
            key={key}
            type="button"
            role="tab"
            aria-selected={tab === key}
            onClick={() => onTab(designer.id, key)}
            className={`flex min-w-0 flex-wrap items-center justify-center whitespace-pre-wrap rounded-lg px-2 py-1.5 text-xs font-semibold ${
              tab === key
                ? "bg-white text-indigo-600 shadow-sm dark:bg-slate-700 dark:text-indigo-300"
                : "text-slate-600 hover:text-slate-800 dark:text-slate-400 dark:hover:text-slate-200"
            }`}
          >
            <Icon className="h-3.5 w-3.5 shrink-0" />
            {label}
          </Button>
        ))}
      </div>
    </>
  );
}

interface OrderTileProps {
  order: OrderSummary;
  actions: boolean;
  busy: boolean;
  onStatus: (orderId: number, status: string) => void;
}

function OrderTile({ order, actions, busy, onStatus }: OrderTileProps) {
  const task = order.task_description ?? "";
  const button =
    "mt-3 flex w-full flex-wrap items-center justify-center gap-1 whitespace-pre-wrap rounded-lg px-2 py-2 text-sm font-semibold disabled:cursor-wait disabled:opacity-60";
  return (
    <article
      data-order-id={order.id}
      className="rounded-xl border border-slate-100 bg-slate-50 p-3 dark:border-slate-700 dark:bg-slate-900/60"
    >
      <div className="flex items-center justify-between gap-2">
        <span className="rounded-md bg-indigo-100 px-2 py-0.5 text-xs font-bold text-indigo-700 dark:bg-indigo-900/50 dark:text-indigo-300">
          #{order.id}
        </span>
        <span
          data-testid="due"
          className="flex items-center gap-1 rounded-md bg-amber-100 px-2 py-0.5 text-xs font-medium text-amber-700 dark:bg-amber-900/40 dark:text-amber-300"
        >
          <Clock className="h-3 w-3 shrink-0" />
          {dueText(order.deadline, order.created_at)}
        </span>
      </div>
      <p className="mt-2 text-sm font-semibold text-slate-800 dark:text-slate-100">{order.status}</p>
      {task !== "" && (
        <div className="mt-2 rounded-lg bg-white p-2 dark:bg-slate-800">
          <p className="text-[10px] font-semibold uppercase text-slate-500 dark:text-slate-400">Vazifa (Tavsif)</p>
          <p className="whitespace-pre-wrap break-words text-sm text-slate-700 dark:text-slate-200">{task}</p>
        </div>
      )}
      {actions && order.status === SENT_TO_DESIGNER && (
        <Button
          variant="primary"
          type="button"
          disabled={busy}
          onClick={() => onStatus(order.id, IN_DESIGN)}
          className={button}
        >
          Qabul qilish
        </Button>
      )}
      {actions && order.status === IN_DESIGN && (
        <Button
          variant="success"
          type="button"
          disabled={busy}
          onClick={() => onStatus(order.id, AWAITING_APPROVAL)}
          className={button}
        >
          <Check className="h-4 w-4" />
          {" Adminga yuborish"}
        </Button>
      )}
    </article>
  );
}

