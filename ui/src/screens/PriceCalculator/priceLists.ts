import { StorageKeys } from "../../lib/storage";
import { DEFAULT_EXTRAS, DEFAULT_SERVICES, type CalcExtra, type CalcService } from "./pricing";

// The calculator's lists in local storage. A missing key gives the defaults;
// an empty list stays empty. A value that is not JSON or not a list also gives
// the defaults, and entries that are not well-formed are left out, so a bad
// value written by hand never breaks the page.

const isNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const isText = (v: unknown): v is string => typeof v === "string";
const isObject = (v: unknown): v is Record<string, unknown> => typeof v === "object" && v !== null && !Array.isArray(v);

function readList<T extends { id: number }>(key: string, defaults: T[], valid: (v: Record<string, unknown>) => boolean): T[] {
  const raw = localStorage.getItem(key);
  if (raw === null) return defaults;
  let parsed: unknown;
  try {
    parsed = JSON.parse(raw);
  } catch {
    return defaults;
  }
  if (!Array.isArray(parsed)) return defaults;
  const seen = new Set<number>();
  const list: T[] = [];
  for (const entry of parsed) {
    // Ids key the choice list, so a repeated id is as odd as a missing one.
    if (!isObject(entry) || !valid(entry) || seen.has(entry.id as number)) continue;
    seen.add(entry.id as number);
    list.push(entry as unknown as T);
  }
  return list;
}

const validService = (e: Record<string, unknown>) =>
  isNumber(e.id) &&
  isText(e.name) &&
  isText(e.category) &&
  isText(e.unit_type) &&
  isNumber(e.base_price) &&
  isNumber(e.min_quantity) &&
  isNumber(e.setup_fee);

const validExtra = (e: Record<string, unknown>) =>
  isNumber(e.id) &&
  (e.service_id === null || isNumber(e.service_id)) &&
  isText(e.name) &&
  isText(e.unit_type) &&
  isNumber(e.price);

export function loadServices(): CalcService[] {
  return readList(StorageKeys.calcServices, DEFAULT_SERVICES, validService);
}

export function loadExtras(): CalcExtra[] {
  return readList(StorageKeys.calcExtras, DEFAULT_EXTRAS, validExtra);
}

export function saveServices(list: CalcService[]): void {
  localStorage.setItem(StorageKeys.calcServices, JSON.stringify(list));
}

export function saveExtras(list: CalcExtra[]): void {
  localStorage.setItem(StorageKeys.calcExtras, JSON.stringify(list));
}

/** The id a new service gets: one above the largest, 1 for an empty list. */
export function nextServiceId(list: CalcService[]): number {
  return list.reduce((max, s) => Math.max(max, s.id), 0) + 1;
}
