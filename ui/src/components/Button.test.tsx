import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { Button } from "./Button";
import { DOUBLE_CLICK_MS, SAME_SPOT_PX, takesStep, type ClickFacts } from "./clickGuard";

const at = (x: number, y: number, when: number) => ({ x, y, at: when });
const single: ClickFacts = { now: 10_000, detail: 1, spot: { x: 100, y: 50 }, pending: false, appeared: null };

describe("takesStep", () => {
  it.each<[string, Partial<ClickFacts>, boolean]>([
    ["a single click", {}, true],
    ["a click from the keyboard", { detail: 0, spot: null }, true],
    ["the second click of a double click", { detail: 2 }, false],
    ["the third click of a triple click", { detail: 3 }, false],
    ["a click while the step is on its way", { pending: true }, false],
    ["the keyboard while the step is on its way", { detail: 0, spot: null, pending: true }, false],
    ["a button that just appeared under a still pointer", { appeared: at(100, 50, 10_000 - DOUBLE_CLICK_MS + 1) }, false],
    ["a button that just appeared under the pointer, give or take the drift", { appeared: at(100 + SAME_SPOT_PX, 50 - SAME_SPOT_PX, 9_900) }, false],
    ["a button that appeared under the pointer once the double-click time is over", { appeared: at(100, 50, 10_000 - DOUBLE_CLICK_MS) }, true],
    ["a button that appeared just beyond the drift", { appeared: at(100 + SAME_SPOT_PX + 1, 50, 9_900) }, true],
    ["the keyboard on a button that just appeared under the pointer", { detail: 0, spot: null, appeared: at(100, 50, 9_900) }, true],
    ["a button that appeared elsewhere than the pointer", { appeared: at(300, 50, 9_900) }, true],
    ["a button that appeared under the pointer a while ago", { appeared: at(100, 50, 9_000) }, true],
  ])("%s", (_name, change, expected) => {
    expect(takesStep({ ...single, ...change })).toBe(expected);
  });
});

describe("Button", () => {
  it("ignores clicks while the promise its step returned is pending, then takes the next", async () => {
    let finish = () => {};
    const step = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    render(<Button onClick={step}>Qo'shish</Button>);
    const button = screen.getByRole("button", { name: "Qo'shish" });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(step).toHaveBeenCalledTimes(1);
    expect(button.getAttribute("aria-busy")).toBe("true");
    await act(async () => finish());
    expect(button.hasAttribute("aria-busy")).toBe(false);
    fireEvent.click(button);
    expect(step).toHaveBeenCalledTimes(2);
  });

  it("takes the step again after a step that failed", async () => {
    const step = vi.fn(() => Promise.reject(new Error("tarmoq")));
    render(<Button onClick={step}>Saqlash</Button>);
    const button = screen.getByRole("button", { name: "Saqlash" });
    await act(async () => fireEvent.click(button));
    await act(async () => fireEvent.click(button));
    expect(step).toHaveBeenCalledTimes(2);
  });

  it("drops the second click of a double click, and does not submit its form", () => {
    const step = vi.fn();
    const submit = vi.fn((event: Event) => event.preventDefault());
    render(
      <form onSubmit={(e) => submit(e.nativeEvent)}>
        <Button type="submit" onClick={step}>
          Qabul qilish
        </Button>
      </form>,
    );
    const button = screen.getByRole("button", { name: "Qabul qilish" });
    fireEvent.click(button, { detail: 1 });
    fireEvent.click(button, { detail: 2 });
    expect(step).toHaveBeenCalledTimes(1);
    expect(submit).toHaveBeenCalledTimes(1);
  });
});
