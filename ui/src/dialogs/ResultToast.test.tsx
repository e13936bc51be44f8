import { act, fireEvent, render, screen } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ResultToast } from "./ResultToast";

const closingLine = "Muvaffaqiyatli saqlandi. Oyna o'z-o'zidan yopiladi.";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("ResultToast", () => {
  it.each([
    [42, "#42"],
    [0, null],
    [undefined, null],
    [null, null],
  ])("with order id %s shows the id box %s and the fixed closing line", (orderId, box) => {
    render(<ResultToast isOpen onClose={() => {}} message="Buyurtma saqlandi!" orderId={orderId} />);
    const card = screen.getByTestId("result-toast");
    expect(card.querySelector("h3")?.textContent).toBe("Buyurtma saqlandi!");
    expect(card.lastElementChild?.textContent).toBe(closingLine);
    const idBox = screen.queryByTestId("result-toast-order");
    if (box === null) {
      expect(idBox).toBeNull();
    } else {
      expect(idBox?.textContent).toBe(`Buyurtma ID${box}`);
    }
  });

  it("closes itself 3000 ms after it opens, even when the screen re-renders with a new onClose", () => {
    const first = vi.fn();
    const second = vi.fn();
    const { rerender } = render(<ResultToast isOpen onClose={first} message="a" />);
    act(() => vi.advanceTimersByTime(2000));
    rerender(<ResultToast isOpen onClose={second} message="a" />);
    act(() => vi.advanceTimersByTime(999));
    expect(first).not.toHaveBeenCalled();
    expect(second).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledTimes(1);
  });

  it("clears its timer when closed early or removed, and restarts it at the next opening", () => {
    const onClose = vi.fn();
    const { rerender, unmount } = render(<ResultToast isOpen onClose={onClose} message="a" />);
    act(() => vi.advanceTimersByTime(2500));
    rerender(<ResultToast isOpen={false} onClose={onClose} message="a" />);
    expect(screen.queryByTestId("result-toast")).toBeNull();
    rerender(<ResultToast isOpen onClose={onClose} message="b" />);
    act(() => vi.advanceTimersByTime(2999));
    expect(onClose).not.toHaveBeenCalled();
    unmount();
    act(() => vi.advanceTimersByTime(5000));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("an error keeps its text, has no check mark and no saved line, and stays until dismissed by its button or Esc", () => {
    for (const dismiss of ["button", "Escape"] as const) {
      const onClose = vi.fn();
      const { unmount } = render(<ResultToast isOpen tone="error" onClose={onClose} message="Xato: Error: rad etildi" orderId={7} />);
      const card = screen.getByTestId("result-toast");
      expect(card.getAttribute("role")).toBe("alertdialog");
      expect(card.querySelector("h3")?.textContent).toBe("Xato: Error: rad etildi");
      expect(card.textContent).not.toContain(closingLine);
      expect(card.querySelector(".lucide-circle-check")).toBeNull();
      expect(screen.queryByTestId("result-toast-order")).toBeNull();
      act(() => vi.advanceTimersByTime(60_000));
      expect(onClose).not.toHaveBeenCalled();
      expect(document.activeElement).toBe(screen.getByText("Yopish"));
      if (dismiss === "button") fireEvent.click(screen.getByText("Yopish"));
      else fireEvent.keyDown(screen.getByText("Yopish"), { key: "Escape" });
      expect(onClose).toHaveBeenCalledTimes(1);
      unmount();
    }
  });

  it("an error stands over a confirmation that stays open under it, and under the message box", () => {
    render(<ResultToast isOpen tone="error" onClose={() => {}} message="Xato: Error: rad etildi" />);
    const overlay = screen.getByTestId("result-toast").parentElement as HTMLElement;
    const level = /z-\(--layer-(\w+)\)/.exec(overlay.className)?.[1] ?? "";
    // The tests run in ui/.
    const css = readFileSync("src/index.css", "utf8");
    const scale = Object.fromEntries([...css.matchAll(/--layer-(\w+): (\d+);/g)].map((m) => [m[1], Number(m[2])]));
    expect(scale[level]).toBeGreaterThan(scale.confirm);
    expect(scale[level]).toBeLessThan(scale.message);
  });
});
