import { describe, expect, it } from "vitest";
import { json, stubFetch } from "../test/fakeFetch";
import { RpcClient } from "./RpcClient";

describe("RpcClient", () => {
  it("posts the envelope with the tenant id in body and header", async () => {
    localStorage.setItem("bt_company_id", "COMP-AB12");
    const sent = stubFetch(() => json({ success: true, data: [1, 2] }));

    // @ts-expect-error get_customers takes no arguments
    await expect(RpcClient("get_customers", { search: "x" })).resolves.toEqual([1, 2]);

    expect(sent).toHaveLength(1);
    expect(sent[0].url).toBe("/api/rpc");
    expect(sent[0].headers).toEqual({ "Content-Type": "application/json", "x-company-id": "COMP-AB12" });
    expect(sent[0].body).toEqual({ command: "get_customers", payload: { search: "x" }, companyId: "COMP-AB12" });
    expect(Object.keys(sent[0].body as object)).toEqual(["command", "payload", "companyId"]);
  });

  it("leaves out the payload key when called without arguments", async () => {
    const sent = stubFetch(() => json({ success: true, data: null }));
    await RpcClient("get_devices");
    expect(Object.keys(sent[0].body as object)).toEqual(["command", "companyId"]);
  });

  it("makes a tenant id on the first call and sends that same id", async () => {
    const sent = stubFetch(() => json({ success: true }));
    await expect(RpcClient("get_users")).resolves.toBeUndefined();
    const stored = localStorage.getItem("bt_company_id");
    expect(stored).toMatch(/^COMP-[0-9A-Z]{1,6}$/);
    expect(sent[0].headers["x-company-id"]).toBe(stored);
    expect((sent[0].body as { companyId: string }).companyId).toBe(stored);
  });

  it("judges by success alone, not by the HTTP status", async () => {
    stubFetch(() => json({ success: true, data: 5 }, 500));
    // @ts-expect-error not a command of the map
    await expect(RpcClient("get_stats")).resolves.toBe(5);
  });

  it.each([
    ["a refusal with its text", json({ success: false, error: "Noto'g'ri login yoki parol" }, 401), "Noto'g'ri login yoki parol"],
    ["a refusal without error", json({ success: false }), ""],
    ["success that is not exactly true", json({ success: "true", data: 1 }), ""],
    ["a number", json(7), ""],
    ["a text", json("ok"), ""],
    ["a list", json([true]), ""],
  ])("fails on %s with the message %j", async (_case, response, message) => {
    stubFetch(() => response);
    // @ts-expect-error not a command of the map
    const err = await RpcClient("x").then(
      () => null,
      (e: unknown) => e,
    );
    expect(err).toBeInstanceOf(Error);
    expect((err as Error).message).toBe(message);
  });

  it("passes on the parse error of a body that is not JSON", async () => {
    stubFetch(() => new Response("<html>502</html>", { status: 502 }));
    // @ts-expect-error not a command of the map
    await expect(RpcClient("x")).rejects.toBeInstanceOf(SyntaxError);
  });

  it("passes on the type error of a JSON null", async () => {
    stubFetch(() => json(null));
    // @ts-expect-error not a command of the map
    await expect(RpcClient("x")).rejects.toBeInstanceOf(TypeError);
  });

  it("passes on the network error", async () => {
    stubFetch(() => {
      throw new TypeError("Failed to fetch");
    });
    // @ts-expect-error not a command of the map
    await expect(RpcClient("x")).rejects.toThrow("Failed to fetch");
  });
});
