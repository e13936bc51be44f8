import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { NOT_A_NUMBER, NO_NEGATIVE, WHOLE_SOUM_ONLY } from "../../lib/amount";
import type { Expense } from "../../lib/records";
import type { User } from "../../lib/types";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { CashBookScreen, signedAmount } from "./CashBookScreen";

const admin: User = { id: 1, username: "admin", role: "admin" };
const cashier: User = { id: 5, username: "kassir", role: "kassir" };

const entries: Expense[] = [
  { id: 2, amount: 1250000, reason: "To'lov", type: "kirim", user_id: 5, created_at: "2025-03-08 04:05:00" },
  { id: 1, amount: 300, reason: "Ijara", type: "chiqim", user_id: 1, created_at: "2025-03-07 10:00:00" },
];

const headers = () => [...document.querySelectorAll("thead th")].map((th) => th.textContent);
const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });

describe("signedAmount", () => {
  it.each([
    ["kirim", 1250000, "+  1\u00a0250\u00a0000 so'm"],
    ["chiqim", 300, "-  300 so'm"],
    ["", 5, "-  5 so'm"],
  ])("%s %s", (kind, amount, text) => {
    expect(signedAmount({ type: kind, amount })).toBe(text);
  });
});

describe("CashBookScreen", () => {
  it.each([
    [admin, ["ID", "Sabab", "Summa (so'm)", "Sana", "Amal"], 2],
    [cashier, ["ID", "Sabab", "Summa (so'm)", "Sana"], 0],
  ])("for %o sends the user and role and shows the columns of the role", async (user, columns, deleteButtons) => {
    const rpc = fakeRpc({ get_expenses: () => entries });
    render(<CashBookScreen user={user} />);
    await waitFor(() => expect(screen.getByText("Ijara")).toBeTruthy());
    expect(rpc.payloads("get_expenses")).toEqual([{ user_id: user.id, role: user.role }]);
    expect(headers()).toEqual(columns);
    expect(screen.queryAllByTitle("O'chirish")).toHaveLength(deleteButtons);
    const income = screen.getByText("To'lov").closest("tr")!;
    expect(income.textContent).toContain("+  1\u00a0250\u00a0000 so'm");
    expect(income.querySelector(".text-emerald-600")).not.toBeNull();
  });

  it("reloads for a new signed-in user", async () => {
    const rpc = fakeRpc({ get_expenses: () => [] });
    const view = render(<CashBookScreen user={admin} />);
    await waitFor(() => expect(rpc.commands()).toHaveLength(1));
    view.rerender(<CashBookScreen user={cashier} />);
    await waitFor(() => expect(rpc.commands()).toHaveLength(2));
    expect(rpc.payloads("get_expenses")[1]).toEqual({ user_id: 5, role: "kassir" });
    expect(screen.getByText("Xarajatlar topilmadi.")).toBeTruthy();
  });

  it("sends '1 250 000' as 1250000 once, keeps the chosen type and empties amount and reason", async () => {
    let answer: () => void = () => {};
    const rpc = fakeRpc({
      get_expenses: () => [],
      create_expense: () => new Promise<number>((resolve) => (answer = () => resolve(3))),
    });
    render(<CashBookScreen user={cashier} />);
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_expenses"]));
    fireEvent.change(screen.getByRole("combobox"), { target: { value: "kirim" } });
    expect(screen.getByText("Tasdiqlash").dataset.look).toBe("kirim");
    type("Masalan: Ijara, Ish haqi, Srmoyaviy kiritma...", "Investitsiya");
    type("100000", "1 250 000");
    fireEvent.submit(document.querySelector("form")!);
    fireEvent.submit(document.querySelector("form")!);
    await waitFor(() => expect(rpc.commands()).toContain("create_expense"));
    await act(async () => answer());
    await waitFor(() => expect(rpc.commands()).toEqual(["get_expenses", "create_expense", "get_expenses"]));
    expect(rpc.payloads("create_expense")[0]).toEqual({ amount: 1250000, reason: "Investitsiya", type: "kirim", user_id: 5 });
    expect((screen.getByRole("combobox") as HTMLSelectElement).value).toBe("kirim");
    expect((screen.getByPlaceholderText("100000") as HTMLInputElement).value).toBe("");
    expect((screen.getByPlaceholderText("Masalan: Ijara, Ish haqi, Srmoyaviy kiritma...") as HTMLInputElement).value).toBe("");
  });

  it.each([
    ["12.5", WHOLE_SOUM_ONLY],
    ["ming", NOT_A_NUMBER],
    ["-300", NO_NEGATIVE],
  ])("an amount %j is refused under the field and nothing is sent", async (typed, message) => {
    const rpc = fakeRpc({ get_expenses: () => [], create_expense: () => 3 });
    render(<CashBookScreen user={cashier} />);
    await waitFor(() => expect(screen.getByText("Xarajatlar topilmadi.")).toBeTruthy());
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_expenses"]));
    type("Masalan: Ijara, Ish haqi, Srmoyaviy kiritma...", "🙂");
    type("100000", typed);
    fireEvent.submit(document.querySelector("form")!);
    await act(async () => {});
    expect(screen.getByTestId("amount-problem").textContent).toBe(message);
    expect(rpc.commands()).toEqual(["get_expenses"]);
    expect((screen.getByPlaceholderText("100000") as HTMLInputElement).value).toBe(typed);
  });

  it("a refusal from the service keeps the form", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    const rpc = fakeRpc({
      get_expenses: () => [],
      create_expense: () => {
        return new Refusal("database is locked");
      },
    });
    render(<CashBookScreen user={cashier} />);
    type("Masalan: Ijara, Ish haqi, Srmoyaviy kiritma...", "🙂");
    type("100000", "300 so'm");
    fireEvent.submit(document.querySelector("form")!);
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xatolik: Error: database is locked"));
    expect(rpc.payloads("create_expense")[0]).toEqual({ amount: 300, reason: "🙂", type: "chiqim", user_id: 5 });
    expect((screen.getByPlaceholderText("100000") as HTMLInputElement).value).toBe("300 so'm");
  });

  it("an admin deletes an entry after the confirmation", async () => {
    let list = [...entries];
    const rpc = fakeRpc({
      get_expenses: () => list,
      delete_expense: () => {
        list = list.filter((e) => e.id !== 1);
        return null;
      },
    });
    render(<CashBookScreen user={admin} />);
    await waitFor(() => expect(screen.getByText("Ijara")).toBeTruthy());
    fireEvent.click(within(screen.getByText("Ijara").closest("tr")!).getByTitle("O'chirish"));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain("Xarajatni o'chirish");
    expect(dialog.textContent).toContain("Rostdan ham ushbu xarajatni o'chirmoqchimisiz?");
    fireEvent.click(within(dialog).getByText("O'chirish"));
    await waitFor(() => expect(screen.queryByText("Ijara")).toBeNull());
    expect(rpc.payloads("delete_expense")[0]).toEqual({ id: 1 });
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
