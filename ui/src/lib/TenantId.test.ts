import { describe, expect, it } from "vitest";
import { makeTenantId, TenantId } from "./TenantId";

describe("makeTenantId", () => {
  it.each([
    // 0.5 in base 36 is "0.i": a short expansion gives a short id.
    [0.5, "COMP-I"],
    [0.123456789, "COMP-4FZZZX"],
    [0.999999, "COMP-ZZZYBJ"],
  ])("random %f gives %s", (random, expected) => {
    expect(makeTenantId(() => random)).toBe(expected);
  });

  it("takes at most six base-36 characters, upper-cased", () => {
    for (let i = 0; i < 200; i++) {
      expect(makeTenantId()).toMatch(/^COMP-[0-9A-Z]{1,6}$/);
    }
  });
});

describe("TenantId", () => {
  it("makes, stores and then keeps one id", () => {
    const first = TenantId();
    expect(first).toMatch(/^COMP-[0-9A-Z]{1,6}$/);
    expect(localStorage.getItem("bt_company_id")).toBe(first);
    expect(TenantId()).toBe(first);
  });

  it("returns a stored id unchanged, whatever its form", () => {
    localStorage.setItem("bt_company_id", "tenant-42");
    expect(TenantId()).toBe("tenant-42");
  });

  it("replaces an empty stored id", () => {
    localStorage.setItem("bt_company_id", "");
    const made = TenantId();
    expect(made).toMatch(/^COMP-/);
    expect(localStorage.getItem("bt_company_id")).toBe(made);
  });
});
