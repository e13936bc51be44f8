import { fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { AuditLog } from "../../lib/adminRecords";
import { json, stubFetch } from "../../test/fakeFetch";
import { fakeRpc, Refusal } from "../../test/fakeRpc";
import { AuditScreen, formatAuditDate } from "./AuditScreen";

const log = (id: number, fields: Partial<AuditLog>): AuditLog => ({
  id,
  user_id: null,
  username: null,
  action: "YANGI XODIM",
  details: "Xodim qo'shildi: vali (ID: 4)",
  created_at: "2026-12-16 09:30:00",
  ...fields,
});

describe("AuditScreen", () => {
  it("names the actor: the user name, 'User #' and the id without one, 'Tizim' without a user id", async () => {
    fakeRpc({
      get_audit_logs: () => [
        log(3, { user_id: 3, username: "kassir1", action: "YANGI XARAJAT/KIRIM" }),
        log(2, { user_id: 99, username: null }),
        log(1, { details: null }),
      ],
    });
    render(<AuditScreen />);
    const table = await screen.findByRole("table", { name: "Audit Jurnali" });
    await within(table).findByText("kassir1");
    const rows = within(table).getAllByRole("row").slice(1);
    expect(rows).toHaveLength(3);
    expect(within(rows[0]).getByText("#3")).toBeTruthy();
    expect(within(rows[0]).getByText("kassir1")).toBeTruthy();
    expect(within(rows[1]).getByText("User #99")).toBeTruthy();
    expect(within(rows[2]).getByText("Tizim")).toBeTruthy();
    expect(within(rows[2]).getByText("Mavjud emas").className).toContain("italic");
    expect(within(rows[0]).getByText(formatAuditDate("2026-12-16 09:30:00"))).toBeTruthy();
  });

  it("spins and disables the refresh button while loading, and says so when the log is empty", async () => {
    let release!: () => void;
    const held = new Promise<void>((r) => (release = r));
    stubFetch(async () => {
      await held;
      return json({ success: true, data: [] });
    });
    render(<AuditScreen />);
    const button = screen.getByRole("button", { name: /Yangilash/ }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(screen.getByTestId("audit-refresh-icon").getAttribute("class")).toContain("animate-spin");
    expect(screen.queryByText("Jurnalda hali yozuvlar yo'q.")).toBeNull();
    release();
    expect(await screen.findByText("Jurnalda hali yozuvlar yo'q.")).toBeTruthy();
    expect(screen.getByText("Tizimdagi muhim harakatlar shu yerda saqlanadi.")).toBeTruthy();
    expect(button.disabled).toBe(false);
    expect(screen.getByTestId("audit-refresh-icon").getAttribute("class")).not.toContain("animate-spin");
  });

  it("draws only the rows in view of a long log", async () => {
    const many = Array.from({ length: 100_000 }, (_, i) => log(100_000 - i, { details: `qator ${100_000 - i}` }));
    fakeRpc({ get_audit_logs: () => many });
    render(<AuditScreen />);
    await screen.findByText("qator 100000", undefined, { timeout: 10_000 });
    const drawn = screen.getAllByTestId("audit-id").length;
    expect(drawn).toBeGreaterThan(5);
    expect(drawn).toBeLessThan(60);
  });

  it("keeps what it had when a refresh fails", async () => {
    let fail = false;
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    fakeRpc({
      get_audit_logs: () => {
        if (fail) return new Refusal("disk I/O error");
        return [log(1, { details: "birinchi" })];
      },
    });
    render(<AuditScreen />);
    await screen.findByText("birinchi");
    fail = true;
    fireEvent.click(screen.getByRole("button", { name: /Yangilash/ }));
    await waitFor(() => expect(error).toHaveBeenCalled());
    expect(screen.getByText("birinchi")).toBeTruthy();
  });

  it("writes the date with year, short month, day, hour and minute in uz-UZ", () => {
    const expected = new Intl.DateTimeFormat("uz-UZ", {
      year: "numeric",
      month: "short",
      day: "numeric",
      hour: "2-digit",
      minute: "2-digit",
    }).format(new Date(Date.UTC(2026, 11, 16, 9, 30)));
    expect(formatAuditDate("2026-12-16 09:30:00")).toBe(expected);
  });
});
