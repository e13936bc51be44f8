import { describe, expect, it, vi } from "vitest";

// The shop's zone, so that reading created_at as UTC is visible. It is set
// before the module loads because its formatter takes the zone when made.
vi.stubEnv("TZ", "Asia/Tashkent");
const { dueText } = await import("./dueText");

const shown = (iso: string) =>
  new Date(iso).toLocaleString("uz-UZ", { month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });

describe("dueText", () => {
  it.each([
    ["a date-and-time deadline as typed at the counter", "2025-03-08T09:05", "2025-01-01 10:00:00", shown("2025-03-08T09:05")],
    ["a deadline that is not a date, unchanged", "ertaga tushgacha", "2025-01-01 10:00:00", "ertaga tushgacha"],
    ["no deadline: created_at (UTC) plus a day", null, "2025-01-01 10:00:00", `${shown("2025-01-02T15:00")} gacha`],
    ["a blank deadline counts as none", "   ", "2025-01-01 23:30:00", `${shown("2025-01-03T04:30")} gacha`],
    ["neither", "", null, "Muddat yo'q"],
  ])("%s", (_case, deadline, createdAt, expected) => {
    expect(dueText(deadline, createdAt)).toBe(expected);
  });

  it("writes the month's short name, the day and two-digit hours and minutes", () => {
    expect(dueText("2025-03-08T09:05", null)).toBe("8-mar, 09:05");
  });
});
