import { describe, expect, it } from "vitest";
import { cartTotal, entryAcceptable, mergeLine, sameService, type CartLine } from "./cart";

const line = (service_id: number, price: number, quantity: number, unit = "dona"): CartLine => ({
  service_id,
  name: `s${service_id}`,
  price,
  quantity,
  unit,
});

describe("mergeLine", () => {
  it("adds the quantity to the line of the same service, price and unit, keeping order", () => {
    let cart = [line(1, 3000, 1), line(2, 500, 2)];
    cart = mergeLine(cart, line(1, 3000, 0.5), sameService);
    expect(cart).toEqual([line(1, 3000, 1.5), line(2, 500, 2)]);
  });

  it.each([
    ["another price", line(1, 3001, 1)],
    ["another unit", line(1, 3000, 1, "kg")],
    ["another service", line(3, 3000, 1)],
  ])("appends a new line for %s", (_, added) => {
    const cart = mergeLine([line(1, 3000, 1)], added, sameService);
    expect(cart).toEqual([line(1, 3000, 1), added]);
  });

  it("leaves the given cart untouched", () => {
    const cart = [line(1, 3000, 1)];
    mergeLine(cart, line(1, 3000, 2), sameService);
    expect(cart[0].quantity).toBe(1);
  });
});

describe("cartTotal", () => {
  it("sums price x quantity with no truncation", () => {
    expect(cartTotal([line(1, 3000, 0.5)])).toBe(1500);
    expect(cartTotal([line(1, 3000, 0.5), line(2, 1001, 2.5)])).toBe(1500 + 2502.5);
    expect(cartTotal([])).toBe(0);
  });
});

describe("entryAcceptable", () => {
  it.each([
    ["A4", "0", "1", true],
    ["A4", "100", "0.1", true],
    ["", "100", "1", false],
    ["A4", "", "1", false],
    ["A4", "-1", "1", false],
    ["A4", "100", "0", false],
    ["A4", "100", "", false],
    ["A4", "100", "-2", false],
  ])("name %j price %j quantity %j -> %s", (name, price, quantity, ok) => {
    expect(entryAcceptable(name, price, quantity)).toBe(ok);
  });
});
