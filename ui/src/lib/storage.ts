// Every key the pages keep in the web view's local storage. Values are text.

export const StorageKeys = {
  currentUser: "currentUser",
  companyId: "bt_company_id",
  deviceId: "device_id",
  theme: "theme",
  calcServices: "calc_services",
  calcExtras: "calc_extras",
} as const;

export function avatarKey(userId: number | string): string {
  return `avatar_${userId}`;
}
