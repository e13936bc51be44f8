import { ChevronDown, Plus, User as UserIcon, X } from "lucide-react";
import { useEffect, useId, useMemo, useRef, useState, type FocusEvent, type KeyboardEvent } from "react";
import { useListWindow } from "../components/useListWindow";
import type { Customer } from "../lib/records";
import { layer } from "../lib/layers";
import { Button } from "../components/Button";
import { Input } from "../components/Field";

export interface CustomerPickerTexts {
  label: string;
  placeholder: string;
  noMatch: string;
}

export const posPickerTexts: CustomerPickerTexts = {
  label: "Mijozni tanlang",
  placeholder: "-- Mijoz ism yoki raqami orqali izlang --",
  noMatch: "Mijoz topilmadi",
};

interface CustomerPickerProps {
  customers: Customer[];
  /** The selected customer's id as text; empty for none. */
  selectedId: string;
  onSelect: (id: string) => void;
  search: string;
  onSearch: (text: string) => void;
  texts: CustomerPickerTexts;
  /** Opens the quick-add dialog. */
  onAdd: () => void;
  /** "link": " Yangi qo'shish" above the box; "button": a square plus button right of it. */
  addStyle?: "link" | "button";
  /** Each new value puts the keyboard in the picker without opening its list (after a save: the next order starts here). */
  focusRequest?: number;
}

/** Name contains the search ignoring case, or the phone contains it as typed; list order kept. */
export function matchCustomers(customers: Customer[], search: string): Customer[] {
  if (search === "") return customers;
  const lower = search.toLowerCase();
  return customers.filter((c) => String(c.name ?? "").toLowerCase().includes(lower) || String(c.phone ?? "").includes(search));
}

const ROW_HEIGHT = 40;
const LIST_HEIGHT = 184;

export function CustomerPicker(props: CustomerPickerProps) {
  const { customers, selectedId, onSelect, search, onSearch, texts, onAdd, addStyle = "link", focusRequest = 0 } = props;
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(-1);
  const box = useRef<HTMLDivElement>(null);
  const mainField = useRef<HTMLInputElement>(null);
  const searchField = useRef<HTMLInputElement>(null);
  // Focus given back to the main field after a choice or Esc must not open the list again.
  const quietFocus = useRef(false);
  const listId = useId();
  const selected = customers.find((c) => String(c.id) === selectedId);
  const chosen = selected !== undefined && !open;
  const matches = useMemo(() => matchCustomers(customers, search), [customers, search]);
  // Rows are of one height, so the estimate is exact and nothing is measured.
  const { box: listRef, first, last, padTop, padBottom } = useListWindow<HTMLUListElement>({ count: matches.length, estimate: ROW_HEIGHT, viewHeight: LIST_HEIGHT });
  const optionId = (index: number) => `${listId}-option-${index}`;

  useEffect(() => {
    if (!open) return;
    searchField.current?.focus();
    const outside = (event: MouseEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) {
        setOpen(false);
        onSearch("");
      }
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
  }, [open, onSearch]);

  useEffect(() => {
    const field = mainField.current;
    if (focusRequest === 0 || !field || document.activeElement === field) return;
    // The list opens once the person types or presses ArrowDown, not over the saved order's notice.
    quietFocus.current = true;
    field.focus({ preventScroll: true });
  }, [focusRequest]);

  // A new search starts at its first match: set while drawing, so the list never shows the old one.
  const [searched, setSearched] = useState(matches);
  if (searched !== matches) {
    setSearched(matches);
    setActive(matches.length > 0 ? 0 : -1);
  }

  // The active option is kept in the list's view, so the window draws it.
  useEffect(() => {
    const ul = listRef.current;
    if (!open || !ul || active < 0) return;
    const top = active * ROW_HEIGHT;
    if (top < ul.scrollTop) ul.scrollTop = top;
    else if (top + ROW_HEIGHT > ul.scrollTop + ul.clientHeight) ul.scrollTop = top + ROW_HEIGHT - ul.clientHeight;
  }, [active, open, listRef]);

  const openList = () => {
    if (quietFocus.current) {
      quietFocus.current = false;
      return;
    }
    if (!open) {
      const at = matches.findIndex((c) => String(c.id) === selectedId);
      setActive(at >= 0 ? at : matches.length > 0 ? 0 : -1);
    }
    setOpen(true);
  };

  const close = (refocus: boolean) => {
    setOpen(false);
    onSearch("");
    if (refocus && mainField.current && document.activeElement !== mainField.current) {
      quietFocus.current = true;
      mainField.current.focus();
    }
  };

  const choose = (customer: Customer, refocus = false) => {
    onSelect(String(customer.id));
    close(refocus);
  };

  const keys = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        if (!open) openList();
        else setActive((i) => Math.min(i + 1, matches.length - 1));
        break;
      case "ArrowUp":
        event.preventDefault();
        if (open) setActive((i) => Math.max(i - 1, 0));
        break;
      case "Home":
        if (open && matches.length > 0) {
          event.preventDefault();
          setActive(0);
        }
        break;
      case "End":
        if (open && matches.length > 0) {
          event.preventDefault();
          setActive(matches.length - 1);
        }
        break;
      case "Enter":
        if (open && active >= 0 && active < matches.length) {
          event.preventDefault();
          choose(matches[active], true);
        }
        break;
      case "Escape":
        if (open) {
          event.preventDefault();
          event.stopPropagation();
          close(true);
        }
        break;
    }
  };

  // Tabbing (or clicking) out of the picker closes it, as a click outside does.
  const focusLeaves = (event: FocusEvent<HTMLDivElement>) => {
    if (open && !box.current?.contains(event.relatedTarget as Node | null)) {
      setOpen(false);
      onSearch("");
    }
  };

  const comboProps = (expanded: boolean) => ({
    role: "combobox" as const,
    "aria-expanded": expanded,
    "aria-controls": listId,
    "aria-autocomplete": "list" as const,
    "aria-activedescendant": expanded && active >= 0 && matches.length > 0 ? optionId(active) : undefined,
  });

  const addLink = (
    <Button
      variant="plain"
      type="button"
      onClick={onAdd}
      className="flex items-center gap-1 text-sm font-semibold text-indigo-600 hover:underline dark:text-indigo-400"
    >
      <Plus className="h-4 w-4" /> Yangi qo'shish
    </Button>
  );

  return (
    <div>
      <div className="mb-1 flex items-center justify-between">
        <span className="text-sm font-medium text-slate-700 dark:text-slate-200">{texts.label}</span>
        {addStyle === "link" && addLink}
      </div>
      <div className="flex gap-2">
        <div ref={box} className="relative flex-1" data-testid="customer-picker" onBlur={focusLeaves}>
          <div
            onClick={openList}
            className="flex cursor-text items-center gap-2 rounded-xl border border-slate-200 bg-slate-50 px-3 py-2 focus-within:border-indigo-400 focus-within:ring-2 focus-within:ring-indigo-500/40 dark:border-slate-600 dark:bg-slate-900"
          >
            <UserIcon className="h-4 w-4 shrink-0 text-slate-500 dark:text-slate-400" />
            {/* The chosen customer is drawn over the field: the name cut to its room, the phone always whole. */}
            <div className="relative min-w-0 flex-1">
              <input
                ref={mainField}
                type="text"
                aria-label={texts.label}
                {...comboProps(open)}
                onKeyDown={keys}
                value={open ? search : selected ? `${selected.name} (${selected.phone})` : ""}
                placeholder={texts.placeholder}
                onFocus={openList}
                onChange={(e) => {
                  setOpen(true);
                  onSearch(e.target.value);
                }}
                className={`w-full bg-transparent text-sm outline-none ${chosen ? "text-transparent" : "text-slate-900 dark:text-white"}`}
              />
              {chosen && (
                <span aria-hidden="true" className="pointer-events-none absolute inset-0 flex items-center text-sm text-slate-900 dark:text-white" data-testid="chosen-customer">
                  <span className="truncate">{selected.name}</span>
                  <span className="shrink-0 whitespace-nowrap">&nbsp;({selected.phone})</span>
                </span>
              )}
            </div>
            {selected && !open && (
              <Button
                variant="plain"
                type="button"
                aria-label="Tozalash"
                onClick={(e) => {
                  e.stopPropagation();
                  onSelect("");
                  onSearch("");
                }}
                className="text-slate-500 hover:text-rose-500 dark:text-slate-400"
              >
                <X className="h-4 w-4" />
              </Button>
            )}
            <ChevronDown className="h-4 w-4 shrink-0 text-slate-500 dark:text-slate-400" />
          </div>
          {open && (
            <div
              // A press on the list keeps the focus in the search field, so the choice is not lost to the blur.
              onMouseDown={(e) => {
                if (e.target !== searchField.current) e.preventDefault();
              }}
              className={`absolute left-0 right-0 top-full ${layer.popover} mt-1 max-h-60 overflow-hidden rounded-xl border border-slate-200 bg-white shadow-xl dark:border-slate-700 dark:bg-slate-800`}
            >
              <div className="border-b border-slate-100 p-2 dark:border-slate-700">
                <Input
                  ref={searchField}
                  type="text"
                  aria-label="Qidirish"
                  {...comboProps(true)}
                  onKeyDown={keys}
                  value={search}
                  placeholder="Qidirish..."
                  onChange={(e) => onSearch(e.target.value)}
                  shape="rounded-lg px-2 py-1.5 text-sm"
                  className="w-full"
                />
              </div>
              {matches.length === 0 ? (
                <p className="px-3 py-3 text-sm text-slate-500 dark:text-slate-400">{texts.noMatch}</p>
              ) : (
                <ul ref={listRef} id={listId} role="listbox" aria-label={texts.label} className="overflow-y-auto" style={{ maxHeight: LIST_HEIGHT }}>
                  <li aria-hidden="true" style={{ height: padTop }} />
                  {matches.slice(first, last).map((c, i) => (
                    <li
                      key={c.id}
                      id={optionId(first + i)}
                      role="option"
                      aria-selected={String(c.id) === selectedId}
                      data-active={first + i === active || undefined}
                      onClick={() => choose(c)}
                      onMouseMove={() => setActive(first + i)}
                      style={{ height: ROW_HEIGHT }}
                      className={`flex cursor-pointer items-center justify-between gap-3 px-3 text-sm ${
                        String(c.id) === selectedId
                          ? "bg-indigo-50 text-indigo-700 dark:bg-indigo-900/40 dark:text-indigo-200"
                          : "text-slate-700 dark:text-slate-200"
                      } ${first + i === active ? "outline outline-2 -outline-offset-2 outline-indigo-500 bg-slate-100 dark:bg-slate-700" : ""}`}
                    >
                      <span className="truncate">{c.name}</span>
                      <span className="shrink-0 text-xs text-slate-500 dark:text-slate-400">{c.phone}</span>
                    </li>
                  ))}
                  <li aria-hidden="true" style={{ height: padBottom }} />
                </ul>
              )}
            </div>
          )}
        </div>
        {addStyle === "button" && (
          <Button
            type="button"
            title="Yangi mijoz qo'shish"
            onClick={onAdd}
            className="flex h-10 w-10 shrink-0 items-center justify-center rounded-xl"
          >
            <Plus className="h-5 w-5" />
          </Button>
        )}
      </div>
    </div>
  );
}
