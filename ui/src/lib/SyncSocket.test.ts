import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { readPacket, reconnectDelay, syncAddress, SyncSocket } from "./SyncSocket";

class FakeSocket {
  static made: FakeSocket[] = [];
  sent: string[] = [];
  closed = false;
  onopen: (() => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onclose: (() => void) | null = null;
  onerror: (() => void) | null = null;
  constructor(readonly url: string) {
    FakeSocket.made.push(this);
  }
  send(text: string) {
    this.sent.push(text);
  }
  close() {
    this.closed = true;
  }
  receive(data: string) {
    this.onmessage?.({ data });
  }
}

const latest = () => FakeSocket.made[FakeSocket.made.length - 1];
const HANDSHAKE = '0{"sid":"a","upgrades":[],"pingInterval":25000,"pingTimeout":20000,"maxPayload":1000000}';

beforeEach(() => {
  FakeSocket.made = [];
  vi.stubGlobal("WebSocket", FakeSocket);
  vi.useFakeTimers();
  // 0.2: every reconnection delay shortened by a tenth.
  vi.spyOn(Math, "random").mockReturnValue(0.2);
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("syncAddress", () => {
  it.each([
    ["http://127.0.0.1:3101", "ws://127.0.0.1:3101/socket.io/?EIO=4&transport=websocket", "/"],
    ["https://sync.example.uz/", "wss://sync.example.uz/socket.io/?EIO=4&transport=websocket", "/"],
    ["http://host:81/desk", "ws://host:81/socket.io/?EIO=4&transport=websocket", "/desk"],
    ["/socket.io", "ws://127.0.0.1:3000/socket.io/?EIO=4&transport=websocket", "/socket.io"],
  ])("%s", (base, url, namespace) => {
    expect(syncAddress(base, "http://127.0.0.1:3000/")).toEqual({ url, namespace });
  });
});

describe("reconnectDelay", () => {
  it("starts at 1 s, doubles up to 5 s and spreads each by up to half", () => {
    expect([0, 1, 2, 3, 10].map((n) => reconnectDelay(n, () => 0))).toEqual([1000, 2000, 4000, 5000, 5000]);
    // 0.25: an even tenth, so the spread shortens; 0.35: odd, it lengthens.
    expect(reconnectDelay(0, () => 0.25)).toBe(875);
    expect(reconnectDelay(0, () => 0.35)).toBe(1175);
    expect(reconnectDelay(2, () => 0.99)).toBe(5000);
  });
});

describe("readPacket", () => {
  it.each([
    ['0{"sid":"x"}', "/", ["connect"]],
    ['2["status_changed",{"orderId":5,"status":"Yangi"}]', "/", ["status_changed", { orderId: 5, status: "Yangi" }]],
    ['212["force_update",{"message":"m"}]', "/", ["force_update", { message: "m" }]],
    ['2/desk,["status_changed",1]', "/desk", ["status_changed", 1]],
    ['2/desk,["status_changed",1]', "/", null],
    ['2["status_changed",1]', "/desk", null],
    ["1", "/", ["closed"]],
    ['4{"message":"no"}', "/", ["refused"]],
    ["2not json", "/", null],
    ["2[1,2]", "/", null],
    ['3["ack"]', "/", null],
  ])("%s for %s", (packet, namespace, event) => {
    expect(readPacket(packet, namespace)).toEqual(event);
  });
});

describe("SyncSocket", () => {
  it("joins the namespace, answers pings and hands events to their handlers", () => {
    const socket = SyncSocket("http://127.0.0.1:3101");
    const connected = vi.fn();
    const changed = vi.fn();
    socket.on("connect", connected);
    socket.on("status_changed", changed);
    const ws = latest();
    expect(ws.url).toBe("ws://127.0.0.1:3101/socket.io/?EIO=4&transport=websocket");
    ws.receive(HANDSHAKE);
    expect(ws.sent).toEqual(["40"]);
    ws.receive('40{"sid":"b"}');
    expect(connected).toHaveBeenCalledTimes(1);
    ws.receive("2");
    expect(ws.sent).toEqual(["40", "3"]);
    ws.receive('42["status_changed",{"orderId":7,"status":"Tayyor"}]');
    expect(changed).toHaveBeenCalledWith({ orderId: 7, status: "Tayyor" });
    socket.disconnect();
    expect(ws.closed).toBe(true);
  });

  it("names a namespace other than the root when it joins", () => {
    SyncSocket("http://127.0.0.1:3101/desk");
    latest().receive(HANDSHAKE);
    expect(latest().sent).toEqual(["40/desk,"]);
  });

  it("tries again after a drop with the growing delays, and joins again", () => {
    const socket = SyncSocket("http://127.0.0.1:3101");
    const connected = vi.fn();
    socket.on("connect", connected);
    latest().onclose?.();
    expect(FakeSocket.made).toHaveLength(1);
    vi.advanceTimersByTime(900); // 1000 - 0.2 * 0.5 * 1000
    expect(FakeSocket.made).toHaveLength(2);
    latest().onerror?.();
    vi.advanceTimersByTime(1799);
    expect(FakeSocket.made).toHaveLength(2);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.made).toHaveLength(3);
    latest().receive(HANDSHAKE);
    latest().receive("40");
    expect(connected).toHaveBeenCalledTimes(1);
    // A successful join starts the delays over.
    latest().onclose?.();
    vi.advanceTimersByTime(900);
    expect(FakeSocket.made).toHaveLength(4);
    socket.disconnect();
  });

  it("gives up a connection that does not open within 20 s, or whose pings stop", () => {
    const socket = SyncSocket("http://127.0.0.1:3101");
    vi.advanceTimersByTime(19_999);
    expect(latest().closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(FakeSocket.made[0].closed).toBe(true);
    vi.advanceTimersByTime(900);
    const ws = latest();
    expect(FakeSocket.made).toHaveLength(2);
    ws.receive(HANDSHAKE);
    ws.receive("40");
    vi.advanceTimersByTime(44_999);
    ws.receive("2");
    vi.advanceTimersByTime(44_999);
    expect(ws.closed).toBe(false);
    vi.advanceTimersByTime(1);
    expect(ws.closed).toBe(true);
    socket.disconnect();
  });

  it("stays closed after disconnect, and when the service refuses or ends the namespace", () => {
    const first = SyncSocket("http://127.0.0.1:3101");
    first.disconnect();
    const refused = SyncSocket("http://127.0.0.1:3101");
    latest().receive(HANDSHAKE);
    latest().receive('44{"message":"Not authorized"}');
    const ended = SyncSocket("http://127.0.0.1:3101");
    latest().receive(HANDSHAKE);
    latest().receive("40");
    latest().receive("41");
    vi.advanceTimersByTime(60_000);
    expect(FakeSocket.made).toHaveLength(3);
    expect(FakeSocket.made.every((ws) => ws.closed)).toBe(true);
    refused.disconnect();
    ended.disconnect();
  });
});
