import { fireEvent, render, screen } from "@testing-library/react";
import { readFileSync } from "node:fs";
import { describe, expect, it, vi } from "vitest";
import { ConfirmDialog, type ConfirmType } from "./ConfirmDialog";

function open(type?: ConfirmType, busy = false) {
  const onConfirm = vi.fn();
  const onCancel = vi.fn();
  render(
    <ConfirmDialog show title="O'chirilsinmi?" message="Buyurtma #5" type={type} busy={busy} onConfirm={onConfirm} onCancel={onCancel} />,
  );
  return { onConfirm, onCancel };
}

describe("ConfirmDialog", () => {
  it.each([
    [undefined, "delete", "O'chirish", "trash"],
    ["delete", "delete", "O'chirish", "trash"],
    ["confirm", "confirm", "Tasdiqlash", "check"],
    // A text outside the type still gets the confirm look.
    ["anything" as ConfirmType, "confirm", "Tasdiqlash", "check"],
  ])("type %s gives the %s look", (type, look, button, icon) => {
    open(type as ConfirmType | undefined);
    const dialog = screen.getByRole("dialog");
    expect(dialog.getAttribute("data-look")).toBe(look);
    expect(dialog.querySelector(`[data-icon="${icon}"]`)).not.toBeNull();
    const buttons = Array.from(dialog.querySelectorAll("button")).map((b) => b.textContent);
    expect(buttons).toEqual(["Bekor qilish", button]);
    expect(screen.getByText("O'chirilsinmi?")).toBeTruthy();
    expect(screen.getByText("Buyurtma #5")).toBeTruthy();
  });

  it("takes its own confirm text and keeps the look of its type", () => {
    render(<ConfirmDialog show type="confirm" confirmLabel="Ha, arxivlash" title="t" message="m" onConfirm={() => {}} onCancel={() => {}} />);
    const dialog = screen.getByRole("dialog");
    expect(dialog.getAttribute("data-look")).toBe("confirm");
    expect(Array.from(dialog.querySelectorAll("button")).map((b) => b.textContent)).toEqual(["Bekor qilish", "Ha, arxivlash"]);
  });

  it("runs each action from its button and does not hide itself", () => {
    const { onConfirm, onCancel } = open("confirm");
    fireEvent.click(screen.getByText("Tasdiqlash"));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(onCancel).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText("Bekor qilish"));
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("ignores the confirm click while its action runs", () => {
    const { onConfirm } = open("delete", true);
    fireEvent.click(screen.getByText("O'chirish"));
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("draws nothing while hidden; when shown it is above the other overlays and below the message box", () => {
    const { container, rerender } = render(
      <ConfirmDialog show={false} title="t" message="m" onConfirm={() => {}} onCancel={() => {}} />,
    );
    expect(container.childElementCount).toBe(0);
    rerender(<ConfirmDialog show title="t" message="m" onConfirm={() => {}} onCancel={() => {}} />);
    const overlay = screen.getByRole("dialog").parentElement as HTMLElement;
    const level = /z-\(--layer-(\w+)\)/.exec(overlay.className)?.[1] ?? "";
    const scale = layerScale();
    // The result card and the other dialogs below; the message box stands for the
    // web view's own alert and so must cover a dialog that stays open after a refusal.
    expect(scale[level]).toBeGreaterThan(scale.result);
    expect(scale[level]).toBeGreaterThan(scale.dialog);
    expect(scale[level]).toBeLessThan(scale.message);
  });
});

/** The stacking scale as index.css states it. */
function layerScale(): Record<string, number> {
  // The tests run in ui/.
  const css = readFileSync("src/index.css", "utf8");
  return Object.fromEntries([...css.matchAll(/--layer-(\w+): (\d+);/g)].map((m) => [m[1], Number(m[2])]));
}
