import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Customer } from "../../lib/records";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { CustomersScreen, filterCustomers, searchIndex } from "./CustomersScreen";

const customer = (id: number, name: string, phone: string, extra: Partial<Customer> = {}): Customer => ({
  id,
  name,
  phone,
  address: null,
  notes: null,
  ...extra,
});

const register = [
  customer(1, "Ali", "+998 90 000 00 01"),
  customer(12, "Vali", "+998 91 111 11 11"),
  customer(30, "Mebel 12 MChJ", "555"),
  customer(40, "Anvar", "+998 93 120 00 00"),
  customer(112, "Olim", "777"),
  customer(7, "SARDOR", "1"),
];

const type = (placeholder: string, value: string) =>
  fireEvent.change(screen.getByPlaceholderText(placeholder), { target: { value } });
const shownIds = () =>
  [...document.querySelectorAll("tbody tr td:first-child")].map((td) => td.textContent).filter((t) => t?.startsWith("#"));
const submit = () => fireEvent.submit(document.querySelector("form")!);
const row = (id: number) => [...document.querySelectorAll("tbody tr")].find((tr) => tr.textContent?.startsWith(`#${id}`)) as HTMLElement;

describe("filterCustomers", () => {
  it.each([
    ["id contains", "12", customer(112, "X", "0"), true],
    ["name ignores case", "sard", customer(7, "SARDOR", "0"), true],
    ["phone as typed", "91 111", customer(1, "X", "+998 91 111 11 11"), true],
    ["phone is not case-folded or trimmed", "91111", customer(1, "X", "+998 91 111 11 11"), false],
    ["no match", "zz", customer(1, "Ali", "1"), false],
    ["empty search lists all", "", customer(1, "Ali", "1"), true],
  ])("%s", (_case, search, c, expected) => {
    expect(filterCustomers(searchIndex([c]), search)).toEqual(expected ? [c] : []);
  });
});

describe("CustomersScreen", () => {
  let list: Customer[];
  beforeEach(() => {
    list = [...register];
  });

  it("search '12' keeps ids 12 and 112, names and phones with 12, in the service's order", async () => {
    fakeRpc({ get_customers: () => list });
    render(<CustomersScreen />);
    await waitFor(() => expect(shownIds()).toHaveLength(6));
    type("Qidirish (ID, Ism, Tel)...", "12");
    await waitFor(() => expect(shownIds()).toEqual(["#12", "#30", "#40", "#112"]));
    type("Qidirish (ID, Ism, Tel)...", "<b>😀");
    await waitFor(() => expect(screen.getByText("Hech qanday mijoz topilmadi.")).toBeTruthy());
  });

  it("adds with blank fields as empty texts, then empties the form and reloads", async () => {
    const rpc = fakeRpc({ get_customers: () => list, create_customer: () => 99 });
    render(<CustomersScreen />);
    // The list loads once the screen is drawn.
    await waitFor(() => expect(rpc.commands()).toEqual(["get_customers"]));
    type("Masalan: Aziz", "Bobur <script>");
    type("+998...", "+998 90 123");
    submit();
    await waitFor(() => expect(rpc.commands()).toEqual(["get_customers", "create_customer", "get_customers"]));
    expect(rpc.payloads("create_customer")[0]).toEqual({ name: "Bobur <script>", phone: "+998 90 123", address: "", notes: "" });
    expect((screen.getByPlaceholderText("Masalan: Aziz") as HTMLInputElement).value).toBe("");
  });

  it("a refused add keeps the form as typed and shows the error; a double submit sends once", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    let refuse: () => void = () => {};
    const rpc = fakeRpc({
      get_customers: () => list,
      create_customer: () =>
        new Promise((resolve) => {
          refuse = () => resolve(new Refusal("UNIQUE constraint failed"));
        }),
    });
    render(<CustomersScreen />);
    const long = "x".repeat(10000);
    type("Masalan: Aziz", long);
    type("+998...", "abc");
    submit();
    submit();
    await waitFor(() => expect(rpc.commands().filter((n) => n === "create_customer")).toHaveLength(1));
    await act(async () => refuse());
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xato: Error: UNIQUE constraint failed"));
    expect((screen.getByPlaceholderText("Masalan: Aziz") as HTMLInputElement).value).toBe(long);
    expect((screen.getByPlaceholderText("+998...") as HTMLInputElement).value).toBe("abc");
    expect(rpc.commands().filter((n) => n === "create_customer")).toHaveLength(1);
  });

  it("edits in place and leaving with × sends nothing and empties the form", async () => {
    const scroll = vi.fn();
    vi.stubGlobal("scrollTo", scroll);
    list = [customer(12, "Vali", "111", { address: "Chilonzor", notes: "VIP" })];
    const rpc = fakeRpc({ get_customers: () => list, update_customer: () => null });
    render(<CustomersScreen />);
    await waitFor(() => expect(shownIds()).toEqual(["#12"]));

    fireEvent.click(within(row(12)).getByTitle("Tahrirlash"));
    expect(screen.getByText("Mijoz ma'lumotlarini tahrirlash")).toBeTruthy();
    expect(scroll).toHaveBeenCalledWith({ top: 0, behavior: "smooth" });
    expect(within(row(12)).getByTitle("Tahrirlash").dataset.active).toBe("true");
    expect((screen.getByPlaceholderText("Shahar, Tuman...") as HTMLInputElement).value).toBe("Chilonzor");

    fireEvent.click(screen.getByLabelText("Bekor qilish"));
    expect(screen.getByText("Yangi mijoz qo'shish")).toBeTruthy();
    expect((screen.getByPlaceholderText("Masalan: Aziz") as HTMLInputElement).value).toBe("");
    expect(rpc.commands()).toEqual(["get_customers"]);

    fireEvent.click(within(row(12)).getByTitle("Tahrirlash"));
    type("Mijoz haqida ma'lumot...", "");
    fireEvent.click(screen.getByText("Saqlash"));
    await waitFor(() => expect(rpc.commands()).toEqual(["get_customers", "update_customer", "get_customers"]));
    expect(rpc.payloads("update_customer")[0]).toEqual({ id: 12, name: "Vali", phone: "111", address: "Chilonzor", notes: "" });
    expect(screen.getByText("Yangi mijoz qo'shish")).toBeTruthy();
  });

  it("a refused delete shows the refusal and keeps the dialog and the row", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    vi.spyOn(console, "error").mockImplementation(() => {});
    let refuse = true;
    const rpc = fakeRpc({
      get_customers: () => list,
      delete_customer: () => {
        if (refuse) return new Refusal("Bu mijozning buyurtmalari bor");
        list = list.filter((c) => c.id !== 12);
        return null;
      },
    });
    render(<CustomersScreen />);
    await waitFor(() => expect(row(12)).toBeTruthy());
    fireEvent.click(within(row(12)).getByTitle("O'chirish"));
    const dialog = screen.getByRole("dialog");
    expect(dialog.textContent).toContain("Mijozni o'chirish");
    expect(dialog.textContent).toContain("Haqiqatan ham bu mijozni o'chirmoqchimisiz?");
    fireEvent.click(within(dialog).getByText("O'chirish"));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xatolik: Error: Bu mijozning buyurtmalari bor"));
    expect(screen.getByRole("dialog")).toBeTruthy();
    expect(row(12)).toBeTruthy();
    expect(rpc.payloads("delete_customer")[0]).toEqual({ id: 12 });

    refuse = false;
    fireEvent.click(within(screen.getByRole("dialog")).getByText("O'chirish"));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(row(12)).toBeUndefined();
  });

  it("puts only the rows in view of 20,000 customers into the page", async () => {
    list = Array.from({ length: 20000 }, (_, i) => customer(i + 1, `Mijoz ${i + 1}`, "0"));
    fakeRpc({ get_customers: () => list });
    render(<CustomersScreen />);
    await waitFor(() => expect(shownIds()[0]).toBe("#1"));
    const ids = shownIds();
    expect(ids.length).toBeLessThan(60);
    expect(ids).toEqual(ids.map((_, i) => `#${i + 1}`));
  });
});
