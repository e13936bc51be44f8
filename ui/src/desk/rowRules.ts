// Which row actions an active order offers, by its status and the user's role.

const COMPLETABLE = ["pechatda", "pechatga_otkazildi", "PECHATGA_OTKAZILDI"];

/** "Yangi" for everyone; "Tasdiqlash kutilmoqda" for the administrator only. */
export function canSendToPrint(status: string, role: string): boolean {
  return status === "Yangi" || (status === "Tasdiqlash kutilmoqda" && role === "admin");
}

export function canComplete(status: string): boolean {
  return COMPLETABLE.includes(status);
}

export function canDelete(role: string): boolean {
  return role === "admin";
}
