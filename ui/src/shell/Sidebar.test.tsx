import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { User } from "../lib/types";
import { Role } from "../lib/vocabulary";
import type { TabId } from "./menu";
import { Sidebar } from "./Sidebar";

let frames: FrameRequestCallback[] = [];
const paintFrame = () => frames.splice(0).forEach((f) => f(performance.now()));

const admin: User = { id: 1, username: "admin", role: Role.admin };
const sidebar = (tab: TabId) => (
  <Sidebar user={admin} avatar={null} tab={tab} open={false} onSelect={() => {}} onClose={() => {}} onSignOut={() => {}} />
);
const entry = (tab: TabId) => document.querySelector(`[data-tab="${tab}"]`)!;
const highlighted = (tab: TabId) => entry(tab).className.includes("bg-indigo-600");

describe("Sidebar", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (f: FrameRequestCallback) => frames.push(f));
    vi.stubGlobal("cancelAnimationFrame", () => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it("marks the new entry current at once and moves the highlight after the screen's frame", () => {
    const { rerender } = render(sidebar("orders"));
    expect(highlighted("orders")).toBe(true);

    rerender(sidebar("customers"));
    expect(entry("customers").getAttribute("aria-current")).toBe("page");
    expect(entry("orders").getAttribute("aria-current")).toBeNull();
    expect(highlighted("orders")).toBe(true);
    expect(highlighted("customers")).toBe(false);

    act(() => {
      paintFrame();
      vi.advanceTimersByTime(0);
    });
    expect(highlighted("customers")).toBe(true);
    expect(highlighted("orders")).toBe(false);
  });

  it("ends on the last entry when the screens change faster than frames come", () => {
    const { rerender } = render(sidebar("orders"));
    rerender(sidebar("customers"));
    rerender(sidebar("settings"));
    act(() => {
      paintFrame();
      vi.advanceTimersByTime(0);
    });
    expect(highlighted("settings")).toBe(true);
    expect(highlighted("customers")).toBe(false);
    expect(highlighted("orders")).toBe(false);
  });
});
