import { describe, expect, it } from "vitest";
import { canComplete, canDelete, canSendToPrint } from "./rowRules";

describe("row rules", () => {
  it.each([
    ["Yangi", "kassir", true],
    ["Yangi", "admin", true],
    ["Tasdiqlash kutilmoqda", "admin", true],
    ["Tasdiqlash kutilmoqda", "kassir", false],
    ["Tasdiqlash kutilmoqda", "Admin", false],
    ["yangi", "admin", false],
    ["pechatda", "admin", false],
  ])("send to print for %j as %j: %s", (status, role, shown) => {
    expect(canSendToPrint(status, role)).toBe(shown);
  });

  it.each([
    ["pechatda", true],
    ["pechatga_otkazildi", true],
    ["PECHATGA_OTKAZILDI", true],
    ["Pechatda", false],
    ["Yangi", false],
    ["Yakunlangan", false],
  ])("completion for %j: %s", (status, shown) => {
    expect(canComplete(status)).toBe(shown);
  });

  it("delete only for the exact role admin", () => {
    expect([canDelete("admin"), canDelete("Admin"), canDelete("kassir")]).toEqual([true, false, false]);
  });
});
