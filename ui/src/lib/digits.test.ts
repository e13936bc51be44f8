import { describe, expect, it } from "vitest";
import { wholeNumberFromDigits } from "./digits";

describe("wholeNumberFromDigits", () => {
  it.each([
    ["45 000 so'm", 45000],
    ["1,250,000", 1250000],
    ["12.5", 125],
    ["-300", 300],
    ["٣٠٠ abc 7", 7],
  ])("%s gives %s", (text, price) => {
    expect(wholeNumberFromDigits(text)).toBe(price);
  });

  it.each(["so'm", "", "😀<b>"])("%j without a digit is not a number", (text) => {
    expect(wholeNumberFromDigits(text)).toBeNaN();
  });
});
