import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { DialogActions } from "./DialogActions";
import { DialogFrame } from "./DialogFrame";

function Harness({ withClose = true, disabled = false, onConfirm = () => {}, onCancel = () => {} }) {
  const [open, setOpen] = useState(false);
  const close = () => {
    onCancel();
    setOpen(false);
  };
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        ochish
      </button>
      {open && (
        <DialogFrame titleId="t" title="Sinov" onClose={withClose ? close : undefined}>
          <input aria-label="Nomi" />
          <DialogActions onCancel={close} onConfirm={onConfirm} confirmLabel="Saqlash" disabled={disabled} />
        </DialogFrame>
      )}
    </>
  );
}

function openDialog(props: Parameters<typeof Harness>[0] = {}) {
  render(<Harness {...props} />);
  const opener = screen.getByText("ochish");
  opener.focus();
  fireEvent.click(opener);
  return opener;
}

describe("the shared dialog frame's keyboard", () => {
  it("takes the focus on opening and gives it back to the opener on closing", () => {
    const opener = openDialog();
    expect(document.activeElement).toBe(screen.getByLabelText("Nomi"));
    fireEvent.keyDown(screen.getByLabelText("Nomi"), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it.each([
    ["with a ×", true],
    ["without a ×: the cancel button", false],
  ])("Esc closes it %s", (_, withClose) => {
    const onCancel = vi.fn();
    openDialog({ withClose, onCancel });
    fireEvent.keyDown(screen.getByLabelText("Nomi"), { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it.each([
    [false, 1],
    [true, 0],
  ])("Enter in a field runs the primary action (disabled: %s, runs %i)", (disabled, runs) => {
    const onConfirm = vi.fn();
    openDialog({ disabled, onConfirm });
    fireEvent.keyDown(screen.getByLabelText("Nomi"), { key: "Enter" });
    expect(onConfirm).toHaveBeenCalledTimes(runs);
  });

  it("Enter on a focused button keeps that button's own meaning", () => {
    const onConfirm = vi.fn();
    openDialog({ onConfirm });
    fireEvent.keyDown(screen.getByText("Bekor qilish"), { key: "Enter" });
    expect(onConfirm).not.toHaveBeenCalled();
  });
});

/** A dialog with a field and a button that runs `action` with the button disabled meanwhile, as the forms do. */
function BusyForm({ onCancel, action }: { onCancel: () => void; action: () => Promise<void> }) {
  const [busy, setBusy] = useState(false);
  return (
    <DialogFrame titleId="b" title="Forma">
      <input aria-label="Summa" />
      <DialogActions
        onCancel={onCancel}
        confirmLabel="Saqlash"
        disabled={busy}
        onConfirm={() => {
          setBusy(true);
          void action().finally(() => setBusy(false));
        }}
      />
    </DialogFrame>
  );
}

describe("the dialogs' keyboard when the focus is lost", () => {
  it("Esc reaching the page with nothing focused closes the dialog on top, and Tab goes back into it", async () => {
    const onCancel = vi.fn();
    let finish = () => {};
    render(<BusyForm onCancel={onCancel} action={() => new Promise<void>((done) => (finish = done))} />);
    const save = screen.getByText("Saqlash");
    // The pressed button is disabled while the action runs, and the web view drops its focus.
    save.focus();
    save.blur();
    fireEvent.click(save);
    expect((save as HTMLButtonElement).disabled).toBe(true);
    expect(document.activeElement).toBe(document.body);
    fireEvent.keyDown(document.body, { key: "Tab" });
    expect(screen.getByRole("dialog").contains(document.activeElement)).toBe(true);
    (document.activeElement as HTMLElement).blur();
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(onCancel).toHaveBeenCalledTimes(1);
    finish();
  });

  it("a card opened over a dialog takes the keyboard; closing it gives the keyboard back to the dialog when its opener cannot take it", () => {
    function Stack() {
      const [card, setCard] = useState(true);
      return (
        <>
          <DialogFrame titleId="under" title="Ostida" onClose={() => {}}>
            <input aria-label="Pastki" />
            <button type="button" disabled>
              Band
            </button>
          </DialogFrame>
          {card && (
            <DialogFrame titleId="card" title="Xato" look="notice" role="alertdialog" onClose={() => setCard(false)}>
              <button type="button" data-primary="" onClick={() => setCard(false)}>
                Yopish
              </button>
            </DialogFrame>
          )}
        </>
      );
    }
    render(<Stack />);
    expect(document.activeElement).toBe(screen.getByText("Yopish"));
    fireEvent.keyDown(screen.getByText("Yopish"), { key: "Escape" });
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByLabelText("Pastki"));
  });

  it("a dialog closing under a message box that took the focus leaves the focus in the box", () => {
    function Pair() {
      const [form, setForm] = useState(true);
      const [box, setBox] = useState(false);
      return (
        <>
          <button type="button">ochuvchi</button>
          {form && (
            <DialogFrame titleId="f" title="Forma" onClose={() => setForm(false)}>
              <input aria-label="Ism" />
              <button type="button" onClick={() => setBox(true)}>
                xabar
              </button>
            </DialogFrame>
          )}
          {box && (
            <DialogFrame titleId="m" title="Xabar" look="notice" role="alertdialog" layer="message" onClose={() => setBox(false)}>
              <button type="button" data-primary="">
                Yaxshi
              </button>
            </DialogFrame>
          )}
          <button type="button" onClick={() => setForm(false)}>
            yopish
          </button>
        </>
      );
    }
    render(<Pair />);
    screen.getByText("ochuvchi").focus();
    fireEvent.click(screen.getByText("xabar"));
    expect(document.activeElement).toBe(screen.getByText("Yaxshi"));
    fireEvent.click(screen.getByText("yopish"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(screen.getByText("Yaxshi"));
  });
});
