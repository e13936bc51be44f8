import { describe, expect, it } from "vitest";
import { emptyExtras } from "../../desk/OrderExtras";
import {
  addDealerLine,
  dealerOrderArguments,
  lineTotalText,
  priceFromLineTotal,
  shownLineTotal,
  type DealerCartLine,
  type DealerEntry,
} from "./dealerCart";

const entry = (over: Partial<DealerEntry> = {}): DealerEntry => ({ name: "Banner", price: "10", quantity: "1", unit: "dona", ...over });

function add(cart: DealerCartLine[], e: DealerEntry, currency: "UZS" | "USD", rate: number): DealerCartLine[] {
  const next = addDealerLine(cart, e, currency, rate);
  if (next === null) throw new Error("entry refused");
  return next;
}

describe("addDealerLine", () => {
  it("converts a dollar price at the rate and keeps the typed dollar figure", () => {
    expect(add([], entry({ price: "10" }), "USD", 12800)).toEqual([
      { custom_name: "Banner", price: 128000, quantity: 1, unit: "dona", usd_price: 10 },
    ]);
  });

  it("takes a so'm price as the person sees it, and no fraction of a so'm", () => {
    expect(add([], entry({ price: "2 500 so'm", quantity: "0.5", unit: "kg" }), "UZS", 12800)).toEqual([
      { custom_name: "Banner", price: 2500, quantity: 0.5, unit: "kg" },
    ]);
    expect(addDealerLine([], entry({ price: "2500.5" }), "UZS", 12800)).toBeNull();
  });

  it.each<[string, string, number, number]>([
    ["a half so'm, rounded up", "10.25", 12650, 129663],
    ["above a half, rounded up", "1.5", 12850.37, 19276],
    ["below a half, rounded down", "3.33", 12850.5, 42792],
    ["a cent at a decimal rate", "0.01", 12850.5, 129],
    ["whole already", "10", 12800, 128000],
  ])("turns a dollar price into whole so'm: %s", (_case, price, rate, soum) => {
    const [line] = add([], entry({ price, quantity: "3" }), "USD", rate);
    expect(line).toEqual({ custom_name: "Banner", price: soum, quantity: 3, unit: "dona", usd_price: Number(price) });
  });

  it("merges the same name, dollar price and unit at one rate, and splits after a rate change", () => {
    let cart = add([], entry({ quantity: "2" }), "USD", 12800);
    cart = add(cart, entry({ quantity: "3" }), "USD", 12800);
    expect(cart).toHaveLength(1);
    expect(cart[0].quantity).toBe(5);

    cart = add(cart, entry({ quantity: "1" }), "USD", 12900);
    expect(cart.map((l) => [l.price, l.quantity])).toEqual([
      [128000, 5],
      [129000, 1],
    ]);
  });

  it.each<[string, Partial<DealerEntry>]>([
    ["another name (case counts)", { name: "banner" }],
    ["another unit", { unit: "kv.m" }],
    ["another price", { price: "11" }],
  ])("gives a second line for %s", (_case, change) => {
    const cart = add(add([], entry(), "USD", 12800), entry(change), "USD", 12800);
    expect(cart).toHaveLength(2);
    expect(cart[0].quantity).toBe(1);
  });

  it("merges a dollar line with a so'm line of the same so'm price: the rule looks at so'm only", () => {
    const cart = add(add([], entry({ price: "10" }), "USD", 12800), entry({ price: "128000" }), "UZS", 12800);
    expect(cart).toHaveLength(1);
    expect(cart[0].quantity).toBe(2);
  });

  it.each<[string, Partial<DealerEntry>]>([
    ["an empty name", { name: "" }],
    ["an empty price", { price: "" }],
    ["a negative price", { price: "-1" }],
    ["quantity 0", { quantity: "0" }],
    ["an empty quantity", { quantity: "" }],
    ["a negative quantity", { quantity: "-2" }],
  ])("adds nothing for %s", (_case, change) => {
    expect(addDealerLine([], entry(change), "USD", 12800)).toBeNull();
  });

  it("accepts a price of 0", () => {
    expect(add([], entry({ price: "0" }), "USD", 12800)[0].price).toBe(0);
  });
});

describe("line total", () => {
  it.each<[string, string, string, string]>([
    ["both filled", "12500", "4", "50000"],
    ["fractions", "2.5", "0.5", "1.25"],
    ["price empty", "", "4", ""],
    ["quantity empty", "12500", "", ""],
  ])("shows price x quantity: %s", (_case, price, quantity, shown) => {
    expect(lineTotalText(price, quantity)).toBe(shown);
  });

  it.each<[string, string, string, string | null]>([
    ["50000 with quantity 4", "50000", "4", "12500"],
    ["a fractional quotient", "100", "3", String(100 / 3)],
    ["the quantity empty", "50000", "", null],
    ["the quantity 0", "50000", "0", null],
    ["a negative quantity", "50000", "-4", null],
    ["the total emptied", "", "4", null],
  ])("sets the price from %s", (_case, total, quantity, price) => {
    expect(priceFromLineTotal(total, quantity)).toBe(price);
  });

  it("keeps the typed text while price and quantity are as it left them, then follows them again", () => {
    const price = priceFromLineTotal("1", "49");
    expect(price).not.toBeNull();
    const typed = { text: "1", price: price as string, quantity: "49" };
    expect(lineTotalText(price as string, "49")).not.toBe("1");
    expect(shownLineTotal(price as string, "49", typed)).toBe("1");
    expect(shownLineTotal(price as string, "50", typed)).toBe(lineTotalText(price as string, "50"));
    expect(shownLineTotal("3", "49", typed)).toBe("147");
  });
});

describe("dealerOrderArguments", () => {
  it("sends the lines without the shown-only dollar figure, the currency given and nulls for empty texts", () => {
    const cart = add(add([], entry({ name: "Stiker", price: "1.5", unit: "kv.m" }), "USD", 12850.5), entry({ price: "90000" }), "UZS", 1);
    const args = dealerOrderArguments("7", cart, "USD", emptyExtras);
    expect(args).toEqual({
      customerId: 7,
      items: [
        { custom_name: "Stiker", quantity: 1, price: 19276, unit: "kv.m" },
        { custom_name: "Banner", quantity: 1, price: 90000, unit: "dona" },
      ],
      currency: "USD",
      deadline: null,
      designerId: null,
      taskDescription: null,
    });
    expect(Object.keys(args)).toEqual(["customerId", "items", "currency", "deadline", "designerId", "taskDescription"]);
    expect(Object.keys(args.items[0])).toEqual(["custom_name", "quantity", "price", "unit"]);
  });

  it("sends the deadline text, the designer as a number and the task", () => {
    const args = dealerOrderArguments("3", [], "UZS", { deadline: "2026-12-15T10:30", designerId: "12", task: "Logo" });
    expect(args).toMatchObject({ currency: "UZS", deadline: "2026-12-15T10:30", designerId: 12, taskDescription: "Logo" });
  });
});
