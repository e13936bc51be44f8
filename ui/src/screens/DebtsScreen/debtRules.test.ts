import { describe, expect, it } from "vitest";
import type { Debt } from "../../lib/records";
import { badgeFor, isOverdue, matchesFilter, matchesSearch, type DebtFilter } from "./debtRules";

const now = Date.parse("2025-03-10T12:00:00Z");
const hours = (h: number) => new Date(now + h * 3_600_000).toISOString();

const debt = (extra: Partial<Debt>): Debt => ({
  id: 1,
  order_id: 45,
  customer_name: "Ali Valiyev",
  customer_phone: "1",
  amount: 1000,
  deadline: null,
  created_at: "2025-03-01 10:00:00",
  status: "faol",
  notes: null,
  ...extra,
});

describe("badgeFor", () => {
  it.each([
    ["due in 3 days", { deadline: hours(60) }, "near", "Yaqinlashgan (3 kun)"],
    ["due in exactly 3 days", { deadline: hours(72) }, "near", "Yaqinlashgan (3 kun)"],
    ["due in 4 days", { deadline: hours(80) }, "active", "Faol"],
    ["overdue by half a day", { deadline: hours(-12) }, "near", "Yaqinlashgan (0 kun)"],
    ["overdue by two days", { deadline: hours(-48) }, "overdue", "Muddati o'tgan"],
    ["no deadline", { deadline: null }, "active", "Faol"],
    ["closed though overdue", { status: "yopilgan", deadline: hours(-48) }, "closed", "Yopilgan"],
    ["a date-only deadline is midnight UTC", { deadline: "2025-03-09" }, "overdue", "Muddati o'tgan"],
    ["a hand-made row with a near deadline", { status: "Qo'lda kiritilgan", deadline: hours(1) }, "near", "Yaqinlashgan (1 kun)"],
  ])("%s", (_case, extra, look, text) => {
    expect(badgeFor(debt(extra), now)).toEqual({ look, text });
  });
});

describe("filters", () => {
  const rows = {
    open: debt({ id: 1, deadline: hours(100) }),
    halfDayLate: debt({ id: 2, deadline: hours(-12) }),
    closed: debt({ id: 3, status: "yopilgan" }),
    manual: debt({ id: 4, status: "Qo'lda kiritilgan", deadline: hours(-48) }),
    noDeadline: debt({ id: 5 }),
  };
  const ids = (filter: DebtFilter) =>
    Object.values(rows)
      .filter((d) => matchesFilter(d, filter, now))
      .map((d) => d.id);

  it.each([
    ["barcha", [1, 2, 3, 4, 5]],
    ["faol", [1, 5]],
    ["muddati_otgan", [2]],
    ["yopilgan", [3]],
  ] as [DebtFilter, number[]][])("%s lists %j", (filter, expected) => {
    expect(ids(filter)).toEqual(expected);
  });

  it("overdue needs a deadline before now", () => {
    expect(isOverdue({ deadline: "" }, now)).toBe(false);
    expect(isOverdue({ deadline: "ertaga" }, now)).toBe(false);
    expect(isOverdue({ deadline: hours(-0.01) }, now)).toBe(true);
  });

  it.each([
    ["ali", true],
    ["VALI", true],
    ["45", true],
    ["4", true],
    ["99", false],
    ["", true],
  ])("search %j matches the name ignoring case or the order id", (search, expected) => {
    expect(matchesSearch(debt({}), search)).toBe(expected);
  });
});
