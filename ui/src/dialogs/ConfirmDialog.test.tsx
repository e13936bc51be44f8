import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { ConfirmDialog } from "./ConfirmDialog";

function open(type?: string, busy = false) {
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
    ["anything", "confirm", "Tasdiqlash", "check"],
  ])("type %s gives the %s look", (type, look, button, icon) => {
    open(type);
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
    const z = Number(/z-\[(\d+)\]/.exec((screen.getByRole("dialog").parentElement as HTMLElement).className)?.[1]);
    // ResultToast at 9000, other dialogs at 50; the message box (12000) stands for the
    // web view's own alert and so must cover a dialog that stays open after a refusal.
    expect(z).toBeGreaterThan(9000);
    expect(z).toBeLessThan(12000);
  });
});
