import { render, screen, waitFor } from "@testing-library/react";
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

  it("marks the page blurred once its panel is up, until the last overlay goes, in whatever order they close", async () => {
    const html = document.documentElement;
    const Two = ({ first, second }: { first: boolean; second: boolean }) => (
      <>
        {first && <Backdrop layer="dialog" className=""><div role="dialog">a</div></Backdrop>}
        {second && <Backdrop layer="message" className=""><div role="alertdialog">b</div></Backdrop>}
      </>
    );
    const { rerender } = render(<Two first second={false} />);
    await waitFor(() => expect(html.hasAttribute("data-blurred")).toBe(true));
    rerender(<Two first second />);
    rerender(<Two first={false} second />);
    expect(html.hasAttribute("data-blurred")).toBe(true);
    rerender(<Two first={false} second={false} />);
    expect(html.hasAttribute("data-blurred")).toBe(false);
    // One that goes before its blur started leaves no mark behind either.
    rerender(<Two first second={false} />);
    rerender(<Two first={false} second={false} />);
    await new Promise((r) => setTimeout(r, 100));
    expect(html.hasAttribute("data-blurred")).toBe(false);
  });
});
