import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { EmployeePayment } from "../../lib/adminRecords";
import type { User } from "../../lib/types";
import { NOT_A_NUMBER, NO_NEGATIVE, WHOLE_SOUM_ONLY } from "../../lib/amount";
import { json, stubFetch } from "../../test/fakeFetch";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { badgeLook, paymentTime } from "./StaffDialogs";
import { ROLE_SUGGESTIONS, StaffScreen, storedRole } from "./StaffScreen";
import { Role } from "../../lib/vocabulary";

const PAYMENTS_REFUSAL = "Bu xodimni o'chirib bo'lmaydi, chunki unda to'lovlar tarixi mavjud!";

let users: User[];
let rpc: ReturnType<typeof fakeRpc>;
let alert: ReturnType<typeof vi.fn>;

function service(extra: Record<string, unknown> = {}) {
  rpc = fakeRpc({
    get_users: () => users,
    create_user: () => 9,
    update_user: () => null,
    delete_user: () => null,
    update_user_salary: () => null,
    add_employee_payment: () => 1,
    get_employee_payments: () => [],
    ...extra,
  });
}

const payloadOf = (command: string) => rpc.payloads(command);
const input = (label: string) => screen.getByText(label, { selector: "span" }).parentElement!.querySelector("input")!;
const type = (el: HTMLElement, value: string) => fireEvent.change(el, { target: { value } });
const rowOf = (name: string) => screen.getByText(name).closest("tr")!;

beforeEach(() => {
  users = [
    { id: 1, username: "boss", role: "admin", base_salary: 0, telegram_id: null },
    { id: 4, username: "vali", role: "dizayner", base_salary: 2500000, telegram_id: "5551234" },
  ];
  alert = vi.fn();
  vi.stubGlobal("alert", alert);
  window.scrollTo = vi.fn() as never;
  service();
});

async function openScreen() {
  render(<StaffScreen />);
  await screen.findByText("vali");
}

describe("StaffScreen accounts", () => {
  it("lists the accounts with the role in capitals and the salary with grouping", async () => {
    users.push({ id: 5, username: "sardor", role: "pechatchi", base_salary: null as never, telegram_id: null });
    await openScreen();
    const row = within(rowOf("vali"));
    expect(row.getByText("#4")).toBeTruthy();
    expect(row.getByText("dizayner").closest("td")!.className).toContain("uppercase");
    expect(row.getByTitle("Oylikni o'zgartirish").textContent).toBe("2,500,000 so'm");
    expect(within(rowOf("sardor")).getByTitle("Oylikni o'zgartirish").textContent).toBe("0 so'm");
  });

  it("offers the role suggestions in their order and starts with menejer", async () => {
    await openScreen();
    const options = [...document.querySelectorAll("#staff-role-suggestions option")].map((o) => o.getAttribute("value"));
    expect(options).toEqual(ROLE_SUGGESTIONS);
    expect(options.slice(0, 5)).toEqual(["Menejer", "Pechatchi", "Printer", "Dizayner", "Admin"]);
    expect(input("Lavozimi").value).toBe("menejer");
  });

  it("stores every suggestion that names a compared role as that role's own text", () => {
    const compared: string[] = Object.values(Role);
    const named = ROLE_SUGGESTIONS.filter((s) => compared.includes(s.toLowerCase()));
    expect(named).toEqual(["Pechatchi", "Dizayner", "Admin"]);
    for (const suggestion of named) expect(storedRole(suggestion)).toBe(suggestion.toLowerCase());
  });

  it.each([
    ["Admin", "admin"],
    ["Dizayner", "dizayner"],
    ["Menejer", "Menejer"],
    ["Pechatchi", "pechatchi"],
    ["Printer", "Printer"],
    ["ADMIN", "ADMIN"],
    ["admin ", "admin "],
    ["constructor", "constructor"],
  ])("creates an account chosen as %j with the role %j, no messenger id as null, then empties the form and reloads", async (chosen, stored) => {
    await openScreen();
    type(input("Login"), "nodira");
    type(input("Parol"), "s3cret");
    type(input("Lavozimi"), chosen);
    type(input("Belgilangan oylik"), "1500000");
    fireEvent.click(screen.getByRole("button", { name: "Qo'shish" }));

    await waitFor(() => expect(rpc.commands().filter((n) => n === "get_users")).toHaveLength(2));
    expect(payloadOf("create_user")).toEqual([
      { username: "nodira", passwordHash: "s3cret", role: stored, baseSalary: 1500000, telegramId: null },
    ]);
    expect(input("Login").value).toBe("");
    expect(input("Lavozimi").value).toBe("menejer");
  });

  it("edits an account without a password: sends an empty password and keeps the typed fields", async () => {
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByLabelText("Tahrirlash"));
    expect(screen.getByText("Xodim ma'lumotlarini tahrirlash")).toBeTruthy();
    expect(input("Parol").placeholder).toBe("O'zgartirish uchun yozing...");
    expect(input("Parol").required).toBe(false);
    expect(input("Telegram ID").value).toBe("5551234");
    expect(rowOf("vali").className).toContain("bg-amber-50");
    expect(window.scrollTo).toHaveBeenCalledWith({ top: 0, behavior: "smooth" });

    type(input("Telegram ID"), "");
    fireEvent.click(screen.getByRole("button", { name: "Saqlash" }));
    await waitFor(() => expect(payloadOf("update_user")).toHaveLength(1));
    expect(payloadOf("update_user")[0]).toEqual({
      id: 4,
      username: "vali",
      role: "dizayner",
      baseSalary: 2500000,
      telegramId: null,
      passwordHash: "",
    });
    await waitFor(() => expect(screen.getByText("Yangi xodim qo'shish")).toBeTruthy());
  });

  it("the close button ends an edit without sending", async () => {
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByLabelText("Tahrirlash"));
    fireEvent.click(screen.getByLabelText("Bekor qilish"));
    expect(screen.getByText("Yangi xodim qo'shish")).toBeTruthy();
    expect(input("Login").value).toBe("");
    expect(rpc.commands()).toEqual(["get_users"]);
  });

  it("shows a refusal with its error text and keeps the form", async () => {
    service({
      create_user: () => new Refusal("UNIQUE constraint failed: users.username"),
    });
    await openScreen();
    type(input("Login"), "kamola");
    type(input("Parol"), "x");
    type(input("Belgilangan oylik"), "1 000 000 so'm");
    fireEvent.click(screen.getByRole("button", { name: "Qo'shish" }));
    await waitFor(() => expect(alert).toHaveBeenCalled());
    expect((payloadOf("create_user")[0] as { baseSalary: number }).baseSalary).toBe(1000000);
    expect(alert).toHaveBeenCalledWith("Xato: Error: UNIQUE constraint failed: users.username");
    expect(input("Login").value).toBe("kamola");
  });

  it.each([
    ["1000.5", WHOLE_SOUM_ONLY],
    ["bir million", NOT_A_NUMBER],
    ["-5", NO_NEGATIVE],
  ])("a salary %j is refused under the field and the account is not sent", async (typed, message) => {
    await openScreen();
    type(input("Login"), "kamola");
    type(input("Parol"), "x");
    type(input("Belgilangan oylik"), typed);
    fireEvent.click(screen.getByRole("button", { name: "Qo'shish" }));
    await act(async () => {});
    expect(screen.getByTestId("amount-problem").textContent).toBe(message);
    expect(rpc.commands()).toEqual(["get_users"]);
    expect(input("Login").value).toBe("kamola");
  });
});

describe("StaffScreen delete", () => {
  it("asks first; a refusal is shown and the dialog stays open", async () => {
    service({
      delete_user: () => new Refusal(PAYMENTS_REFUSAL),
    });
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByLabelText("O'chirish"));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Xodimni o'chirish")).toBeTruthy();
    expect(within(dialog).getByText("Haqiqatan ham bu xodimni o'chirmoqchimisiz?")).toBeTruthy();
    fireEvent.click(within(dialog).getByText("O'chirish"));
    await waitFor(() => expect(alert).toHaveBeenCalledWith(`Xato: Error: ${PAYMENTS_REFUSAL}`));
    expect(payloadOf("delete_user")).toEqual([{ id: 4 }]);
    expect(screen.getByRole("dialog")).toBeTruthy();
  });

  it("closes and reloads after a delete; cancel sends nothing", async () => {
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByLabelText("O'chirish"));
    fireEvent.click(screen.getByText("Bekor qilish"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(payloadOf("delete_user")).toEqual([]);

    fireEvent.click(within(rowOf("vali")).getByLabelText("O'chirish"));
    users = users.filter((u) => u.id !== 4);
    fireEvent.click(within(screen.getByRole("dialog")).getByText("O'chirish"));
    await waitFor(() => expect(screen.queryByText("vali")).toBeNull());
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(rpc.commands()).toEqual(["get_users", "delete_user", "get_users"]);
  });
});

describe("StaffScreen salary and payments", () => {
  it("changes a salary from the salary cell, and sends nothing for an empty field", async () => {
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByTitle("Oylikni o'zgartirish"));
    expect(screen.getByText("Oylikni o'zgartirish", { selector: "span" })).toBeTruthy();
    const field = input("Yangi oylik summasi (so'm)");
    expect(field.value).toBe("2500000");
    type(field, "");
    fireEvent.click(screen.getByRole("button", { name: /Saqlash/ }));
    expect(payloadOf("update_user_salary")).toEqual([]);
    type(field, "3000000.5");
    fireEvent.click(screen.getByRole("button", { name: /Saqlash/ }));
    expect(screen.getByTestId("amount-problem").textContent).toBe(WHOLE_SOUM_ONLY);
    expect(payloadOf("update_user_salary")).toEqual([]);
    type(field, "3\u00a0000\u00a0000");
    fireEvent.click(screen.getByRole("button", { name: /Saqlash/ }));
    await waitFor(() => expect(screen.queryByText("Yangi oylik summasi (so'm)")).toBeNull());
    expect(payloadOf("update_user_salary")).toEqual([{ id: 4, baseSalary: 3000000 }]);
  });

  it("cannot send a payment of nothing or 0; sends an empty note as empty text; the type stays for the next payment", async () => {
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByText("To'lov"));
    expect(screen.getByText("vali ga to'lov qilish")).toBeTruthy();
    const send = screen.getByRole("button", { name: /To'lovni tasdiqlash/ }) as HTMLButtonElement;
    const typeSelect = screen.getByText("To'lov turi").parentElement!.querySelector("select")!;
    expect(typeSelect.value).toBe("Bo'nak");
    expect([...typeSelect.options].map((o) => o.value)).toEqual(["Bo'nak", "Oylik", "Qarz", "Mukofot"]);
    expect(send.disabled).toBe(true);
    for (const refused of ["0", "500 000.5", "besh yuz", "-500"]) {
      type(input("Summa"), refused);
      expect(send.disabled).toBe(true);
    }

    fireEvent.change(typeSelect, { target: { value: "Oylik" } });
    type(input("Summa"), "500 000 so'm");
    expect(send.disabled).toBe(false);
    fireEvent.click(send);
    await waitFor(() => expect(screen.queryByText("vali ga to'lov qilish")).toBeNull());
    expect(payloadOf("add_employee_payment")).toEqual([{ userId: 4, amount: 500000, paymentType: "Oylik", description: "" }]);

    fireEvent.click(within(rowOf("boss")).getByText("To'lov"));
    expect(screen.getByText("To'lov turi").parentElement!.querySelector("select")!.value).toBe("Oylik");
    expect(input("Summa").value).toBe("");
    expect(input("Izoh (ixtiyoriy)").value).toBe("");
  });

  it("keeps the payment dialog open with what was typed when the payment is refused", async () => {
    service({
      add_employee_payment: () => new Refusal("FOREIGN KEY constraint failed"),
    });
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByText("To'lov"));
    type(input("Summa"), "70000");
    type(input("Izoh (ixtiyoriy)"), "avans <b>🎉</b>");
    fireEvent.click(screen.getByRole("button", { name: /To'lovni tasdiqlash/ }));
    await waitFor(() => expect(alert).toHaveBeenCalledWith("Xato: Error: FOREIGN KEY constraint failed"));
    expect(input("Izoh (ixtiyoriy)").value).toBe("avans <b>🎉</b>");
    expect((screen.getByRole("button", { name: /To'lovni tasdiqlash/ }) as HTMLButtonElement).disabled).toBe(false);
  });
});

describe("StaffScreen history", () => {
  const payment = (id: number, payment_type: string, amount: number, description: string | null): EmployeePayment => ({
    id,
    user_id: 4,
    amount,
    payment_type,
    description,
    created_at: "2026-03-05 09:07:00",
  });

  it("shows each payment with its badge, time, note and amount", async () => {
    const history = [payment(3, "Mukofot", 1250000, "Yil yakuni"), payment(2, "Bo'nak", 300000, null)];
    service({ get_employee_payments: () => history });
    await openScreen();

    fireEvent.click(within(rowOf("vali")).getByText("Tarix"));
    expect(screen.getByText("vali to'lovlar tarixi")).toBeTruthy();
    const rows = await screen.findAllByTestId("payment-row");
    expect(rows).toHaveLength(2);
    expect(within(rows[0]).getByText("Mukofot").className).toContain("bg-blue-100");
    expect(within(rows[0]).getByText("Yil yakuni")).toBeTruthy();
    expect(within(rows[0]).getByText("1,250,000 so'm")).toBeTruthy();
    expect(within(rows[0]).getByText(paymentTime("2026-03-05 09:07:00"))).toBeTruthy();
    expect(within(rows[1]).getByText("Bo'nak").className).toContain("bg-amber-100");
    expect(rows[1].querySelectorAll("p")).toHaveLength(0);
  });

  it("opens at once, showing the previous history until the new one arrives", async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    stubFetch(async (request) => {
      const body = request.body as { command: string; payload?: { userId: number } };
      if (body.command === "get_users") return json({ success: true, data: users });
      if (body.payload?.userId === 1) await held;
      return json({ success: true, data: body.payload?.userId === 4 ? [payment(2, "Qarz", 5000, null)] : [] });
    });
    await openScreen();
    fireEvent.click(within(rowOf("vali")).getByText("Tarix"));
    await screen.findByTestId("payment-row");
    fireEvent.click(screen.getByLabelText("Yopish"));

    fireEvent.click(within(rowOf("boss")).getByText("Tarix"));
    expect(screen.getByText("boss to'lovlar tarixi")).toBeTruthy();
    expect(screen.getByTestId("payment-row").textContent).toContain("5,000 so'm");
    release();
    expect(await screen.findByText("Hali hech qanday to'lov qilinmagan.")).toBeTruthy();
  });

  it("says so when there are no payments", async () => {
    await openScreen();
    fireEvent.click(within(rowOf("boss")).getByText("Tarix"));
    expect(await screen.findByText("Hali hech qanday to'lov qilinmagan.")).toBeTruthy();
  });

  it.each([
    ["Bo'nak", "amber"],
    ["Qarz", "rose"],
    ["Mukofot", "blue"],
    ["Oylik", "emerald"],
    ["bo'nak", "emerald"],
  ])("the badge of %s is %s", (paymentType, colour) => {
    expect(badgeLook(paymentType)).toContain(`bg-${colour}-100`);
  });

  it.each(["2026-03-05 09:07:00", "2026-12-31 23:59:59", "1999-01-01 00:00:00"])(
    "writes %s as that UTC time's date and time to the minute",
    (stamp) => {
      const [date, time] = stamp.split(" ");
      const full = new Date(`${date}T${time}Z`).toLocaleString("uz-UZ");
      // "dd/mm/yyyy, hh:mm:ss" less its seconds.
      expect(paymentTime(stamp)).toBe(full.slice(0, full.lastIndexOf(":")));
      expect(paymentTime(stamp)).toMatch(/^\d{2}\/\d{2}\/\d{4}, \d{2}:\d{2}$/);
    },
  );

  it("shows a time text it cannot read as it came", () => {
    expect(paymentTime("kecha")).toBe("kecha");
  });
});
