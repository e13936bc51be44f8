// The pages' command map (ui/src/lib/commands.ts), read through the
// TypeScript compiler, against the back end's command table as
// command_table_json writes it: the same commands, the same keys (the table's
// key or its page key) in the table's order, and types the table's kinds
// accept. Run by CTest, which names the program in BROVAN_COMMAND_TABLE_JSON.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";

import { compilerOptions, remoteOnlyTag, ts, typeKinds, uiDir } from "../support/page_types.mjs";

function readTable() {
  const program = process.env.BROVAN_COMMAND_TABLE_JSON;
  assert.ok(program, "BROVAN_COMMAND_TABLE_JSON names the command_table_json program");
  return JSON.parse(execFileSync(program, { encoding: "utf8" }));
}

/** The map's commands by name: whether remote-only, and the key lists of each form of the argument object. */
function readMap(file) {
  const program = ts.createProgram([file], compilerOptions());
  const checker = program.getTypeChecker();
  const module = checker.getSymbolAtLocation(program.getSourceFile(file));
  const commands = checker.getExportsOfModule(module).find((s) => s.name === "Commands");
  assert.ok(commands, `${file} exports the interface Commands`);
  const typeOf = (symbol) => checker.getTypeOfSymbolAtLocation(symbol, symbol.valueDeclaration);
  const map = new Map();
  for (const command of checker.getPropertiesOfType(checker.getDeclaredTypeOfSymbol(commands))) {
    const args = typeOf(checker.getPropertyOfType(typeOf(command), "args"));
    const forms = (args.isUnion() ? args.types : [args]).map((form) =>
      checker.getPropertiesOfType(form).map((key) => ({
        name: key.name,
        optional: (key.flags & ts.SymbolFlags.Optional) !== 0,
        remoteOnly: remoteOnlyTag(key),
        kinds: typeKinds(checker, typeOf(key)),
      })),
    );
    map.set(command.name, { remoteOnly: remoteOnlyTag(command), forms });
  }
  return map;
}

const only = (kinds, allowed) => [...kinds].every((k) => allowed.includes(k));

// Whether every value the key's type allows is one the table's kind takes.
function fits(key, kind) {
  switch (kind) {
    case "int":
    case "real":
      return !key.optional && only(key.kinds, ["number"]);
    case "text":
    case "nameText":
      return !key.optional && only(key.kinds, ["string"]);
    case "optInt":
      return key.kinds.has("number") && only(key.kinds, ["number", "null", "undefined"]);
    case "optText":
      return key.kinds.has("string") && only(key.kinds, ["string", "null", "undefined"]);
    case "cartItems":
    case "dealerItems":
      return !key.optional && [...key.kinds].every((k) => k.endsWith("[]"));
    default:
      return false;
  }
}

const describeKey = (key) => `${key.optional ? "optional " : ""}${[...key.kinds].sort().join(" | ")}`;

function formDrift(label, keys, params) {
  const problems = [];
  const spellings = (p) => (p.pageKey ? [p.pageKey, p.key] : [p.key]);
  for (const key of keys.filter((k) => k.remoteOnly)) {
    if (params.some((p) => spellings(p).includes(key.name)))
      problems.push(`${label}: ${key.name} is marked remote-only, but the command table reads it`);
  }
  const local = keys.filter((k) => !k.remoteOnly);
  const positions = [];
  for (const p of params) {
    if (keys.some((k) => k.remoteOnly && spellings(p).includes(k.name))) continue;
    const at = local.findIndex((k) => spellings(p).includes(k.name));
    if (at < 0) {
      problems.push(`${label}: no key ${spellings(p).join(" or ")} (${p.kind})`);
      continue;
    }
    positions.push(at);
    if (!fits(local[at], p.kind))
      problems.push(`${label}: ${local[at].name} is ${describeKey(local[at])}, the table reads ${p.kind}`);
  }
  for (const key of local) {
    if (!params.some((p) => spellings(p).includes(key.name)))
      problems.push(`${label}: ${key.name} is not a key of the command table`);
  }
  if (positions.some((at, i) => i > 0 && at < positions[i - 1]))
    problems.push(`${label}: the keys are not in the table's order (${params.map((p) => p.key).join(", ")})`);
  return problems;
}

/** Every difference between the map and the table, as one line each; none when they agree. */
function drift(map, table) {
  const problems = [];
  const entries = new Map(table.commands.map((c) => [c.name, c]));
  const refused = new Set(table.remoteOnly);
  for (const [name, command] of map) {
    if (command.remoteOnly) {
      if (entries.has(name)) problems.push(`${name}: marked remote-only, but the command table has it`);
      if (!refused.has(name)) problems.push(`${name}: marked remote-only, but the local service does not refuse it`);
      continue;
    }
    const entry = entries.get(name);
    if (entry === undefined) {
      problems.push(`${name}: not in the command table`);
      continue;
    }
    command.forms.forEach((keys, i) => {
      const label = command.forms.length > 1 ? `${name} (form ${i + 1})` : name;
      problems.push(...formDrift(label, keys, entry.params));
    });
  }
  for (const entry of table.commands) {
    if (!map.has(entry.name)) problems.push(`${entry.name}: in the command table, not in the map`);
  }
  for (const name of refused) {
    if (map.get(name)?.remoteOnly !== true) problems.push(`${name}: refused as remote-only, not marked so in the map`);
  }
  return problems;
}

const table = readTable();
const pagesMap = readMap(join(uiDir, "src/lib/commands.ts"));

describe("the pages' command map", () => {
  it("agrees with the command table", () => {
    assert.deepEqual(drift(pagesMap, table), []);
    // Every command of the table, and the two only the remote service knows.
    assert.equal(pagesMap.size, table.commands.length + table.remoteOnly.length);
  });

  const changed = (edit) => {
    const copy = structuredClone(table);
    edit(copy);
    return copy;
  };
  const command = (t, name) => t.commands.find((c) => c.name === name);
  const param = (t, name, key) => command(t, name).params.find((p) => p.key === key);

  const tableChanges = [
    ["a key renamed", (t) => (param(t, "create_customer", "address").key = "email"),
      ["create_customer: no key email (optText)", "create_customer: address is not a key of the command table"]],
    ["an optional key added", (t) => command(t, "create_service").params.push({ key: "note", kind: "optText", pageKey: "" }),
      ["create_service: no key note (optText)"]],
    ["an integer read as text", (t) => (param(t, "delete_customer", "id").kind = "text"),
      ["delete_customer: id is number, the table reads text"]],
    ["an optional text made required", (t) => (param(t, "create_customer", "notes").kind = "text"),
      ["create_customer: notes is optional null | string | undefined, the table reads text"]],
    ["a text key read as a number", (t) => (param(t, "update_order_status", "reasonForRework").kind = "optInt"),
      ["update_order_status: reasonForRework is optional null | string | undefined, the table reads optInt"]],
    ["a page key dropped", (t) => (param(t, "register_device", "deviceId").pageKey = ""),
      ["register_device: no key deviceId (text)", "register_device: device_id is not a key of the command table"]],
    ["a page key dropped where one form sends it", (t) => (param(t, "get_expenses", "userId").pageKey = ""),
      ["get_expenses (form 1): no key userId (optInt)", "get_expenses (form 1): user_id is not a key of the command table"]],
    ["two keys swapped", (t) => command(t, "add_inventory_stock").params.reverse(),
      ["add_inventory_stock: the keys are not in the table's order (quantity, materialId)"]],
    ["a command removed", (t) => t.commands.splice(t.commands.indexOf(command(t, "get_devices")), 1),
      ["get_devices: not in the command table"]],
    ["a command added", (t) => t.commands.push({ name: "get_printers", params: [] }),
      ["get_printers: in the command table, not in the map"]],
    ["a remote-only command answered locally", (t) => {
      t.remoteOnly = t.remoteOnly.filter((n) => n !== "add_manual_debt");
      t.commands.push({ name: "add_manual_debt", params: [] });
    }, ["add_manual_debt: marked remote-only, but the command table has it",
        "add_manual_debt: marked remote-only, but the local service does not refuse it"]],
    ["a command refused as remote-only", (t) => t.remoteOnly.push("get_debts"),
      ["get_debts: refused as remote-only, not marked so in the map"]],
    ["a remote-only key read locally", (t) => command(t, "create_customer").params.push({ key: "customerType", kind: "optText", pageKey: "" }),
      ["create_customer: customerType is marked remote-only, but the command table reads it"]],
  ];
  for (const [what, edit, expected] of tableChanges) {
    it(`finds ${what} in the table`, () => {
      assert.deepEqual(drift(pagesMap, changed(edit)), expected);
    });
  }

  describe("finds a map that drifted", () => {
    const dir = mkdtempSync(join(tmpdir(), "command-map-"));
    after(() => rmSync(dir, { recursive: true, force: true }));
    const small = {
      commands: [
        { name: "delete_customer", params: [{ key: "id", kind: "int", pageKey: "" }] },
        { name: "add_payment", params: [
          { key: "orderId", kind: "int", pageKey: "" },
          { key: "amount", kind: "int", pageKey: "" },
          { key: "paymentType", kind: "text", pageKey: "" },
        ] },
        { name: "get_expenses", params: [{ key: "userId", kind: "optInt", pageKey: "user_id" }] },
      ],
      remoteOnly: ["add_manual_debt"],
    };
    const cases = [
      ["a misspelled key", "delete_customer: { args: { Id: number }; result: null };",
        ["delete_customer: no key id (int)", "delete_customer: Id is not a key of the command table"]],
      ["a required key made optional", "add_payment: { args: { orderId: number; amount?: number; paymentType: string }; result: null };",
        ["add_payment: amount is optional number | undefined, the table reads int"]],
      ["a required key that may be null", "add_payment: { args: { orderId: number; amount: number; paymentType: string | null }; result: null };",
        ["add_payment: paymentType is null | string, the table reads text"]],
      ["an optional number typed as text", "get_expenses: { args: { user_id?: string | null }; result: null };",
        ["get_expenses: user_id is optional null | string | undefined, the table reads optInt"]],
      ["a remote-only command left unmarked", "add_manual_debt: { args: { amount: number }; result: null };",
        ["add_manual_debt: not in the command table", "add_manual_debt: refused as remote-only, not marked so in the map"]],
    ];
    const fine = {
      delete_customer: "delete_customer: { args: { id: number }; result: null };",
      add_payment: "add_payment: { args: { orderId: number; amount: number; paymentType: string }; result: null };",
      get_expenses: "get_expenses: { args: { user_id?: number | null }; result: null };",
      add_manual_debt: "/** @remoteOnly */ add_manual_debt: { args: { amount: number }; result: null };",
    };
    const write = (name, members) => {
      const file = join(dir, `${name}.ts`);
      writeFileSync(file, `export interface Commands {\n${members.map((m) => `  ${m}`).join("\n")}\n}\n`);
      return file;
    };

    it("and none in a map that fits", () => {
      assert.deepEqual(drift(readMap(write("fine", Object.values(fine))), small), []);
    });
    cases.forEach(([what, member, expected], i) => {
      it(`with ${what}`, () => {
        const name = member.slice(0, member.indexOf(":"));
        const members = Object.entries(fine).map(([n, m]) => (n === name ? member : m));
        assert.deepEqual(drift(readMap(write(`case${i}`, members)), small), expected);
      });
    });
  });
});
