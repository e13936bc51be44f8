import { act, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { clearPart, typeDigits } from "../test/dateField";
import { TypedDateField } from "./TypedDateField";

function Harness({ withTime = true, initial = "" }: { withTime?: boolean; initial?: string }) {
  const [state, setState] = useState({ value: initial, incomplete: false });
  return (
    <>
      <TypedDateField
        value={state.value}
        incomplete={state.incomplete}
        onChange={(value, incomplete) => setState({ value, incomplete })}
        withTime={withTime}
        incompleteText="QISMAN"
        inputClassName="box"
        ariaLabel="Muddat"
      />
      <output data-testid="seen">{JSON.stringify(state)}</output>
      <button type="button" onClick={() => setState({ value: "", incomplete: false })}>
        reset
      </button>
    </>
  );
}

// The first render loads the date library, slow while the suite runs in parallel.
vi.setConfig({ testTimeout: 20_000 });

const seen = () => JSON.parse(screen.getByTestId("seen").textContent!);
const parts = () => screen.getAllByRole("spinbutton");

const press = typeDigits;

describe("TypedDateField", () => {
  it.each([
    // Each part moves on by itself once no further digit could follow.
    ["201220261430", "2026-12-20T14:30"],
    ["010120270005", "2027-01-01T00:05"],
    ["3112202623" + "59", "2026-12-31T23:59"],
    // A first digit that can start no longer number moves on at once.
    ["4" + "5" + "2026" + "9" + "7", "2026-05-04T09:07"],
  ])("typed from the day, %j gives %j", (typed, sent) => {
    render(<Harness />);
    parts()[0].focus();
    press(typed);
    expect(seen()).toEqual({ value: sent, incomplete: false });
  });

  it("a date-only field takes day, month and year and sends the date", () => {
    render(<Harness withTime={false} />);
    expect(parts()).toHaveLength(3);
    parts()[0].focus();
    press("05012027");
    expect(seen()).toEqual({ value: "2027-01-05", incomplete: false });
  });

  it("a click into an empty field starts at the day, wherever it lands", () => {
    render(<Harness />);
    fireEvent.pointerDown(parts()[2]);
    fireEvent.mouseDown(parts()[2]);
    expect(document.activeElement).toBe(parts()[0]);
    press("20122026");
    expect(seen()).toEqual({ value: "", incomplete: true });
  });

  it("an empty field draws no text; a partly typed one is named only once left, and reported until whole or cleared", () => {
    const { container } = render(<Harness />);
    const field = container.querySelector("[data-rac].group")!;
    expect(field.hasAttribute("data-empty")).toBe(true);
    parts()[0].focus();
    press("2012");
    expect(field.hasAttribute("data-empty")).toBe(false);
    expect(seen()).toEqual({ value: "", incomplete: true });
    expect(screen.queryByText("QISMAN")).toBeNull();
    act(() => (document.activeElement as HTMLElement).blur());
    expect(screen.getByText("QISMAN").id).toBe(screen.getByRole("group").getAttribute("aria-describedby"));
    parts()[2].focus();
    press("20261430");
    expect(seen()).toEqual({ value: "2026-12-20T14:30", incomplete: false });
    expect(screen.queryByText("QISMAN")).toBeNull();
    // Clearing a part of a whole value leaves it partly typed again; clearing all empties it.
    clearPart(4);
    // (its first Backspace left minute 03, a whole value once more)
    expect(seen()).toEqual({ value: "2026-12-20T14:03", incomplete: true });
    // Leaving it so keeps the parts typed and names the field again.
    act(() => parts()[4].blur());
    expect(parts().map((p) => p.textContent)).toEqual(["20", "12", "2026", "14", "––"]);
    expect(seen()).toMatchObject({ incomplete: true });
    expect(screen.getByText("QISMAN")).toBeTruthy();
    for (const index of [3, 2, 1, 0]) clearPart(index);
    expect(seen()).toEqual({ value: "", incomplete: false });
    expect(field.hasAttribute("data-empty")).toBe(true);
  });

  it("shows a stored value part by part and empties when its owner resets it", () => {
    render(<Harness initial="2026-12-20T10:00" />);
    expect(parts().map((p) => p.textContent)).toEqual(["20", "12", "2026", "10", "00"]);
    fireEvent.click(screen.getByText("reset"));
    expect(parts().every((p) => p.hasAttribute("data-placeholder"))).toBe(true);
    parts()[0].focus();
    press("0101202709" + "15");
    expect(seen()).toEqual({ value: "2027-01-01T09:15", incomplete: false });
  });

  it.each([
    ["2031-01-01T00:00:00.000Z", ["01", "01", "2031", "00", "00"]],
    ["2026-12-20 10:00:00", ["20", "12", "2026", "10", "00"]],
    ["ertaga", ["dd", "mm", "yyyy", "––", "––"]],
  ])("a stored %j is shown as %j and reported unchanged until typed into", (stored, shown) => {
    render(<Harness initial={stored} />);
    expect(parts().map((p) => p.textContent)).toEqual(shown);
    expect(seen()).toEqual({ value: stored, incomplete: false });
  });
});
