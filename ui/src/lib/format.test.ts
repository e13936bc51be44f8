import { afterEach, describe, expect, it, vi } from "vitest";

afterEach(() => {
  vi.resetModules();
  vi.restoreAllMocks();
});

describe("grouped", () => {
  it("follows the web view's default grouping", async () => {
    const { grouped, soum } = await import("./format");
    expect(grouped(1234567)).toBe((1234567).toLocaleString());
    expect(soum(null)).toBe(`0 so'm`);
    expect(grouped(Number.NaN)).toBe("0");
  });

  it("groups with commas where the default locale groups nothing", async () => {
    const original = Number.prototype.toLocaleString;
    vi.spyOn(Number.prototype, "toLocaleString").mockImplementation(function (this: number, locales?: Intl.LocalesArgument) {
      return locales === undefined ? String(this.valueOf()) : original.call(this, locales);
    });
    const { grouped } = await import("./format");
    expect(grouped(1587500)).toBe("1,587,500");
    expect(grouped(1500.5)).toBe("1,500.5");
  });
});
