import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { GuideModal } from "./GuideModal";

describe("GuideModal", () => {
  it("renders nothing while not shown", () => {
    const { container } = render(<GuideModal isOpen={false} onClose={vi.fn()} />);
    expect(container.innerHTML).toBe("");
  });

  it("names the bot from the page setting and the reply the employee gets", () => {
    render(<GuideModal isOpen onClose={vi.fn()} />);
    const body = screen.getByRole("dialog").textContent!;
    expect(body).toContain(import.meta.env.VITE_TELEGRAM_BOT_HANDLE!);
    expect(body).toMatch(/Sizning Telegram ID raqamingiz: \d{9}/);
    for (const heading of [
      "1. Telegram ID ni kiritish (ENG MUHIM!)",
      "2. Dastur qanday ishlaydi? (Ish oqimi)",
      "3. Telefon (Mobil) orqali ishlash",
    ]) {
      expect(screen.getByText(heading)).toBeTruthy();
    }
  });

  it.each([["Tushunarli"], ["x"]])("closes with the %s button", (which) => {
    const onClose = vi.fn();
    render(<GuideModal isOpen onClose={onClose} />);
    const buttons = screen.getAllByRole("button");
    const button = which === "Tushunarli" ? screen.getByText("Tushunarli") : buttons[0];
    fireEvent.click(button);
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
