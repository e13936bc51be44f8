import { describe, expect, it } from "vitest";
import { DEBT_DEADLINE_INCOMPLETE } from "./PaymentTerms";
import { INITIAL_OVER_TOTAL, orderArguments, termsProblem } from "./saveOrder";

const cart = [{ service_id: 3, name: "Banner", price: 3000, quantity: 0.5, unit: "" }];

describe("orderArguments", () => {
  it("naqd with untouched fields sends nulls, initialPayment 0 and the unit dona", () => {
    expect(orderArguments("7", cart, { deadline: "", designerId: "", task: "" }, { kind: "naqd", initialPayment: "", debtDeadline: "" })).toEqual({
      customerId: 7,
      items: [{ service_id: 3, quantity: 0.5, price: 3000, unit: "dona" }],
      deadline: null,
      designerId: null,
      taskDescription: null,
      paymentType: "naqd",
      debtDeadline: null,
      initialPayment: 0,
    });
  });

  it("nasiya carries the typed initial payment, debt deadline, deadline, designer and task", () => {
    const args = orderArguments(
      "12",
      [{ ...cart[0], unit: "kv.m" }],
      { deadline: "2026-12-15T10:30", designerId: "4", task: "3x6 banner" },
      { kind: "nasiya", initialPayment: "500", debtDeadline: "2027-01-10" },
    );
    expect(args).toMatchObject({
      customerId: 12,
      items: [{ service_id: 3, quantity: 0.5, price: 3000, unit: "kv.m" }],
      deadline: "2026-12-15T10:30",
      designerId: 4,
      taskDescription: "3x6 banner",
      paymentType: "nasiya",
      debtDeadline: "2027-01-10",
      initialPayment: 500,
    });
  });

  it("reads the initial payment as the person sees it", () => {
    const terms = { kind: "nasiya" as const, initialPayment: "200 000 so'm", debtDeadline: "" };
    expect(orderArguments("1", cart, { deadline: "", designerId: "", task: "" }, terms).initialPayment).toBe(200000);
    expect(termsProblem(terms, 200000)).toBe("");
  });

  it.each(["12.5", "abc", "-300", "1e9"])("refuses the initial payment %j before anything is sent", (initialPayment) => {
    expect(termsProblem({ kind: "nasiya", initialPayment, debtDeadline: "" }, 1_000_000_000)).toMatch(/^Boshlang'ich to'lov: /);
  });

  it.each([
    ["nasiya", "726 250", 726250, ""],
    ["nasiya", "726 251", 726250, INITIAL_OVER_TOTAL],
    ["nasiya", "1 000 000", 726250, INITIAL_OVER_TOTAL],
    ["nasiya", "", 0, ""],
    ["nasiya", "0", 0, ""],
    // Still sent after the kind went back to cash, so still refused.
    ["naqd", "999 999 999", 125000000, INITIAL_OVER_TOTAL],
  ] as const)("%s with the initial payment %j on a total of %d: %j", (kind, initialPayment, total, expected) => {
    expect(termsProblem({ kind, initialPayment, debtDeadline: "" }, total)).toBe(expected);
  });

  it.each([
    ["nasiya", true, DEBT_DEADLINE_INCOMPLETE],
    ["nasiya", false, ""],
    // Hidden under cash, the partly typed date is not sent (null), so it stops nothing.
    ["naqd", true, ""],
  ] as const)("%s with a debt deadline partly typed %s: %j", (kind, debtDeadlineIncomplete, expected) => {
    expect(termsProblem({ kind, initialPayment: "", debtDeadline: "", debtDeadlineIncomplete }, 100)).toBe(expected);
  });
});
