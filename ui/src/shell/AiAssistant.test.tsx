import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { json, stubFetch } from "../test/fakeFetch";
import { AiAssistant, CONNECTION_TEXT, REFUSAL_TEXT } from "./AiAssistant";

function openAndAsk(question: string) {
  render(<AiAssistant />);
  fireEvent.click(screen.getByTestId("assistant-open"));
  const input = screen.getByPlaceholderText("Xabaringizni yozing...");
  fireEvent.change(input, { target: { value: question } });
  fireEvent.keyDown(input, { key: "Enter" });
}

const aiMessages = () =>
  Array.from(document.querySelectorAll('[data-role="ai"]')).map((el) => el.textContent);

describe("AiAssistant", () => {
  it("sends only the trimmed question and shows the reply", async () => {
    const sent = stubFetch(() => json({ success: true, reply: "Salom! Nima kerak?" }));
    openAndAsk("  narxlar qancha?  ");

    expect(screen.getByText("narxlar qancha?")).toBeTruthy();
    expect(screen.getByText("AI yozmoqda...")).toBeTruthy();
    await waitFor(() => expect(aiMessages()).toEqual(["Salom! Nima kerak?"]));
    expect(screen.queryByText("AI yozmoqda...")).toBeNull();
    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe("/api/ai/chat");
    expect(sent[0].headers).toEqual({ "Content-Type": "application/json" });
    expect(sent[0].body).toEqual({ prompt: "narxlar qancha?" });
  });

  it.each([
    ["a refusal shows the fixed apology, not its reply", () => json({ success: false, reply: "ichki xato" }), REFUSAL_TEXT],
    ["HTTP 500 with a valid body", () => json({ success: true, reply: "ok" }, 500), CONNECTION_TEXT],
    ["a body that is not JSON", () => new Response("not json"), CONNECTION_TEXT],
    [
      "a failed connection",
      () => {
        throw new TypeError("Failed to fetch");
      },
      CONNECTION_TEXT,
    ],
  ])("%s", async (_case, answer, shown) => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    stubFetch(answer);
    openAndAsk("savol");
    await waitFor(() => expect(aiMessages()).toEqual([shown]));
    if (shown === CONNECTION_TEXT) expect(error).toHaveBeenCalledWith("Error sending message:", expect.anything());
  });

  it("neither sends nor shows a question of blanks", () => {
    const sent = stubFetch(() => json({ success: true, reply: "x" }));
    openAndAsk("   ");
    expect(sent).toHaveLength(0);
    expect(document.querySelectorAll("[data-role]")).toHaveLength(0);
    expect(screen.getByText("Assalomu alaykum!")).toBeTruthy();
    expect((screen.getByTestId("assistant-send") as HTMLButtonElement).disabled).toBe(true);
  });

  it("keeps the conversation when the panel is closed and opened again", async () => {
    stubFetch(() => json({ success: true, reply: "javob" }));
    openAndAsk("savol");
    await waitFor(() => expect(aiMessages()).toEqual(["javob"]));
    fireEvent.click(screen.getByTestId("assistant-close"));
    expect(screen.queryByTestId("assistant-panel")).toBeNull();
    fireEvent.click(screen.getByTestId("assistant-open"));
    expect(aiMessages()).toEqual(["javob"]);
  });

  it("opening puts the keyboard in the question field; closing gives it back to the round button", () => {
    render(<AiAssistant />);
    fireEvent.click(screen.getByTestId("assistant-open"));
    expect(document.activeElement).toBe(screen.getByPlaceholderText("Xabaringizni yozing..."));
    fireEvent.click(screen.getByTestId("assistant-close"));
    expect(document.activeElement).toBe(screen.getByTestId("assistant-open"));
  });
});
