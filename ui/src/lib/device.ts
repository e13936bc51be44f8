import { RpcClient } from "./RpcClient";
import { StorageKeys } from "./storage";

function makeDeviceId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") {
    return crypto.randomUUID();
  }
  return Math.random().toString(36).substring(2) + Date.now().toString(36);
}

/** This installation's id, made and stored on first use. */
export function deviceId(): string {
  let id = localStorage.getItem(StorageKeys.deviceId);
  if (!id) {
    id = makeDeviceId();
    localStorage.setItem(StorageKeys.deviceId, id);
  }
  return id;
}

/** Announces this installation; runs at every start, signed in or not. */
export async function registerDevice(): Promise<void> {
  try {
    await RpcClient("register_device", { device_id: deviceId(), user_agent: navigator.userAgent });
  } catch (err) {
    console.error("register_device failed:", err);
  }
}
