import { StorageKeys } from "./storage";

/** A fresh tenant id: "COMP-" and up to six upper-cased base-36 characters. */
export function makeTenantId(random: () => number = Math.random): string {
  return "COMP-" + random().toString(36).substring(2, 8).toUpperCase();
}

/** The stored tenant id; one is made and stored first when the key is missing or empty. */
export function TenantId(): string {
  const stored = localStorage.getItem(StorageKeys.companyId);
  if (stored) return stored;
  const made = makeTenantId();
  localStorage.setItem(StorageKeys.companyId, made);
  return made;
}
