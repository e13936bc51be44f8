import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Service } from "../lib/records";
import { ItemEntry } from "./ItemEntry";

const services = [{ id: 3, name: "Banner", price: 45000 }] as Service[];

function entry() {
  const onLine = vi.fn();
  render(<ItemEntry services={services} onLine={onLine} onServiceCreated={() => {}} />);
  const name = screen.getByLabelText("Xizmat nomi");
  fireEvent.change(name, { target: { value: "Banner" } });
  return { onLine, name };
}

describe("ItemEntry's keyboard", () => {
  it.each([
    ["Enter adds the line", [], 1, false],
    ["Enter after an arrow key takes the suggestion instead", ["ArrowDown"], 0, true],
    ["Esc closes the suggestions, then Enter adds", ["ArrowDown", "Escape"], 1, false],
  ])("%s", (_, before, lines, leftToTheView) => {
    const { onLine, name } = entry();
    for (const key of before) fireEvent.keyDown(name, { key });
    // fireEvent answers false when a handler prevented the view's own handling.
    expect(fireEvent.keyDown(name, { key: "Enter" })).toBe(leftToTheView);
    expect(onLine).toHaveBeenCalledTimes(lines);
  });

  it("after the button adds a line the keyboard is back in the emptied name field", () => {
    const { onLine, name } = entry();
    const button = screen.getByText("Savatchaga qo'shish");
    button.focus();
    fireEvent.click(button);
    expect(onLine).toHaveBeenCalledWith(expect.objectContaining({ service_id: 3, price: 45000, quantity: 1 }));
    expect(document.activeElement).toBe(name);
    expect((name as HTMLInputElement).value).toBe("");
  });
});
