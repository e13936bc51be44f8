import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { Backdrop } from "./Backdrop";

describe("Backdrop", () => {
  it("sits at the end of the body, outside the page it blurs, until the dialog goes", () => {
    const { container, unmount } = render(
      <main data-page="">
        <Backdrop layer="dialog" className="">
          <div role="dialog">d</div>
        </Backdrop>
      </main>,
    );
    const overlay = screen.getByRole("dialog").parentElement as HTMLElement;
    expect(overlay.hasAttribute("data-backdrop")).toBe(true);
    expect(document.body.lastElementChild).toBe(overlay);
    expect(container.contains(overlay)).toBe(false);
    unmount();
    expect(document.querySelector("[data-backdrop]")).toBeNull();
  });
});
