import { describe, expect, it } from "vitest";
import { digitsOnly } from "./PaymentPanel";

describe("digitsOnly", () => {
  it.each([
    ["#45", 45],
    ["12.5", 125],
    ["-300", 300],
    ["1 000", 1000],
    ["007", 7],
    ["abc", null],
    ["", null],
    ["#", null],
  ])("%j reads as %s", (text, value) => {
    expect(digitsOnly(text)).toBe(value);
  });
});
