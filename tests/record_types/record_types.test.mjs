// The pages' record types, read through the TypeScript compiler, against
// the records' Forms as record_forms_json writes them: each record the pages
// read has a type of its name in the page file its Form names, with the same
// keys (the Form's key or its page key) in the Form's order, and types that
// take every value the back end writes. Run by CTest, which names the
// program in BROVAN_RECORD_FORMS_JSON.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { after, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { compilerOptions, remoteOnlyTag, ts, typeKinds } from "../support/page_types.mjs";

const rootDir = fileURLToPath(new URL("../../", import.meta.url));

// Files that hold records only: a type there that no Form names has drifted.
const recordFiles = ["ui/src/lib/records.ts", "ui/src/lib/adminRecords.ts"];

function readForms() {
  const program = process.env.BROVAN_RECORD_FORMS_JSON;
  assert.ok(program, "BROVAN_RECORD_FORMS_JSON names the record_forms_json program");
  return JSON.parse(execFileSync(program, { encoding: "utf8" }));
}

/** The exported interfaces of `files` (absolute paths), by file and name, each with its keys in order. */
function readTypes(files) {
  const program = ts.createProgram(files, compilerOptions());
  const checker = program.getTypeChecker();
  const typeOf = (symbol) => checker.getTypeOfSymbolAtLocation(symbol, symbol.valueDeclaration);
  const byFile = new Map();
  for (const file of files) {
    const types = new Map();
    const module = checker.getSymbolAtLocation(program.getSourceFile(file));
    for (const symbol of checker.getExportsOfModule(module)) {
      if (!(symbol.flags & ts.SymbolFlags.Interface)) continue;
      const keys = checker.getPropertiesOfType(checker.getDeclaredTypeOfSymbol(symbol)).map((key) => ({
        name: key.name,
        optional: (key.flags & ts.SymbolFlags.Optional) !== 0,
        remoteOnly: remoteOnlyTag(key),
        kinds: typeKinds(checker, typeOf(key)),
      }));
      types.set(symbol.name, keys);
    }
    byFile.set(file, types);
  }
  return byFile;
}

const only = (kinds, allowed) => [...kinds].every((k) => allowed.includes(k));

// Whether the key's type takes every value the back end writes for the
// field. A page may also take null or an absent key where the back end
// always writes a value: other command services leave some out.
function fits(key, field) {
  switch (field.kind) {
    case "int":
    case "real":
      return key.kinds.has("number") && only(key.kinds, ["number", "null", "undefined"]);
    case "text":
      return key.kinds.has("string") && only(key.kinds, ["string", "null", "undefined"]);
    case "optInt":
      return key.kinds.has("number") && key.kinds.has("null") && only(key.kinds, ["number", "null", "undefined"]);
    case "optText":
      return key.kinds.has("string") && key.kinds.has("null") && only(key.kinds, ["string", "null", "undefined"]);
    case "list":
      return only(key.kinds, [`${field.of}[]`]);
    default:
      return false;
  }
}

const describeKey = (key) => `${key.optional ? "optional " : ""}${[...key.kinds].sort().join(" | ")}`;
const describeKind = (field) => (field.kind === "list" ? `list of ${field.of}` : field.kind);

function recordDrift(form, keys) {
  const problems = [];
  const spelling = (f) => f.pageKey || f.key;
  const name = form.name;
  for (const key of keys.filter((k) => k.remoteOnly)) {
    if (form.fields.some((f) => spelling(f) === key.name))
      problems.push(`${name}: ${key.name} is marked remote-only, but the back end writes it`);
  }
  const local = keys.filter((k) => !k.remoteOnly);
  const positions = [];
  for (const field of form.fields) {
    if (keys.some((k) => k.remoteOnly && k.name === spelling(field))) continue;
    const at = local.findIndex((k) => k.name === spelling(field));
    if (at < 0) {
      problems.push(`${name}: no key ${spelling(field)} (${describeKind(field)})`);
      continue;
    }
    positions.push(at);
    if (!fits(local[at], field))
      problems.push(`${name}: ${local[at].name} is ${describeKey(local[at])}, the back end writes ${describeKind(field)}`);
  }
  for (const key of local) {
    if (!form.fields.some((f) => spelling(f) === key.name))
      problems.push(`${name}: ${key.name} is not a key of the back end's record`);
  }
  if (positions.some((at, i) => i > 0 && at < positions[i - 1]))
    problems.push(`${name}: the keys are not in the back end's order (${form.fields.map(spelling).join(", ")})`);
  return problems;
}

/** Every difference between the page types and the Forms, one line each; none when they agree. */
function drift(types, forms, onlyRecords) {
  const problems = [];
  for (const form of forms) {
    if (!form.pageFile) continue;
    const keys = types.get(resolve(rootDir, form.pageFile))?.get(form.name);
    if (keys === undefined) {
      problems.push(`${form.name}: no page type in ${form.pageFile}`);
      continue;
    }
    problems.push(...recordDrift(form, keys));
  }
  for (const file of onlyRecords) {
    for (const name of types.get(file)?.keys() ?? []) {
      const form = forms.find((f) => f.name === name);
      if (form === undefined) problems.push(`${name}: a page type with no record of the back end`);
      else if (resolve(rootDir, form.pageFile || ".") !== file)
        problems.push(`${name}: a page type in a file its record does not name`);
    }
  }
  return problems;
}

const forms = readForms();
const pageFiles = [...new Set([...recordFiles, ...forms.map((f) => f.pageFile).filter(Boolean)])].map((f) =>
  resolve(rootDir, f),
);
const pageTypes = readTypes(pageFiles);
const recordPaths = recordFiles.map((f) => resolve(rootDir, f));

describe("the pages' record types", () => {
  it("agree with the records' Forms", () => {
    assert.deepEqual(drift(pageTypes, forms, recordPaths), []);
    // Every record but the two no page reads has its page type.
    assert.equal(forms.filter((f) => f.pageFile).length, 14);
  });

  const changed = (edit) => {
    const copy = structuredClone(forms);
    edit(copy);
    return copy;
  };
  const form = (all, name) => all.find((f) => f.name === name);
  const field = (all, name, key) => form(all, name).fields.find((f) => f.key === key);

  const formChanges = [
    ["a misspelled key", (all) => (field(all, "OrderSummary", "total_amount").key = "total_amout"),
      ["OrderSummary: no key total_amout (int)", "OrderSummary: total_amount is not a key of the back end's record"]],
    ["a field the pages do not know", (all) => form(all, "Debt").fields.push({ key: "order_total", kind: "int", pageKey: "" }),
      ["Debt: no key order_total (int)"]],
    ["a real written as text", (all) => (field(all, "Material", "stock").kind = "text"),
      ["Material: stock is number, the back end writes text"]],
    ["a text that may now be null", (all) => (field(all, "Debt", "customer_phone").kind = "optText"),
      ["Debt: customer_phone is string, the back end writes optText"]],
    ["an optional number the page types as text", (all) => (field(all, "AuditLog", "username").kind = "optInt"),
      ["AuditLog: username is null | string, the back end writes optInt"]],
    ["two keys swapped", (all) => form(all, "Service").fields.reverse(),
      ["Service: the keys are not in the back end's order (price, name, id)"]],
    ["a page key dropped", (all) => (field(all, "FinancialReport", "net_balance").pageKey = ""),
      ["FinancialReport: no key net_balance (int)", "FinancialReport: net_profit is not a key of the back end's record"]],
    ["a list of another record", (all) => (field(all, "OrderDetail", "items").of = "Service"),
      ["OrderDetail: items is OrderItem[], the back end writes list of Service"]],
    ["a remote-only key written", (all) => form(all, "OrderItem").fields.push({ key: "name", kind: "optText", pageKey: "" }),
      ["OrderItem: name is marked remote-only, but the back end writes it"]],
    ["a record removed", (all) => all.splice(all.indexOf(form(all, "Device")), 1),
      ["Device: a page type with no record of the back end"]],
    ["a record whose page type is missing", (all) => all.push({ name: "Printer", pageFile: "ui/src/lib/adminRecords.ts", fields: [] }),
      ["Printer: no page type in ui/src/lib/adminRecords.ts"]],
    ["a record no page reads, by the Form", (all) => (form(all, "Expense").pageFile = ""),
      ["Expense: a page type in a file its record does not name"]],
  ];
  for (const [what, edit, expected] of formChanges) {
    it(`finds ${what} in the Forms`, () => {
      assert.deepEqual(drift(pageTypes, changed(edit), recordPaths), expected);
    });
  }

  describe("finds a page type that drifted", () => {
    const dir = mkdtempSync(join(tmpdir(), "record-types-"));
    after(() => rmSync(dir, { recursive: true, force: true }));
    const small = (file) => [
      { name: "Debt", pageFile: file, fields: [
        { key: "id", kind: "int", pageKey: "" },
        { key: "amount", kind: "int", pageKey: "" },
        { key: "deadline", kind: "optText", pageKey: "" },
      ] },
      { name: "Report", pageFile: file, fields: [{ key: "net_balance", kind: "int", pageKey: "net_profit" }] },
    ];
    const fine = {
      Debt: "export interface Debt { id: number; amount: number; deadline: string | null; }",
      Report: "export interface Report { net_profit: number; }",
    };
    const cases = [
      ["a misspelled key", "export interface Debt { id: number; amuont: number; deadline: string | null; }",
        ["Debt: no key amount (int)", "Debt: amuont is not a key of the back end's record"]],
      ["a key left out", "export interface Debt { id: number; deadline: string | null; }",
        ["Debt: no key amount (int)"]],
      ["a key of its own", "export interface Debt { id: number; amount: number; deadline: string | null; paid: number; }",
        ["Debt: paid is not a key of the back end's record"]],
      ["a null the type does not take", "export interface Debt { id: number; amount: number; deadline: string; }",
        ["Debt: deadline is string, the back end writes optText"]],
      ["an amount typed as text", "export interface Debt { id: number; amount: string; deadline: string | null; }",
        ["Debt: amount is string, the back end writes int"]],
      ["two keys swapped", "export interface Debt { amount: number; id: number; deadline: string | null; }",
        ["Debt: the keys are not in the back end's order (id, amount, deadline)"]],
      ["the back end's key where the pages read another", "export interface Report { net_balance: number; }",
        ["Report: no key net_profit (int)", "Report: net_balance is not a key of the back end's record"]],
      ["a type renamed", "export interface Debts { id: number; amount: number; deadline: string | null; }",
        ["Debt: no page type in FILE", "Debts: a page type with no record of the back end"]],
    ];
    const write = (name, members) => {
      const file = join(dir, `${name}.ts`);
      writeFileSync(file, `${members.join("\n")}\n`);
      return file;
    };
    const check = (file) => drift(readTypes([file]), small(file), [file]);

    it("and none in types that fit", () => {
      assert.deepEqual(check(write("fine", Object.values(fine))), []);
      // An absent key or a null the back end never writes is still taken.
      const lenient = "export interface Debt { id: number; amount?: number | null; deadline?: string | null; }";
      assert.deepEqual(check(write("lenient", [lenient, fine.Report])), []);
    });
    cases.forEach(([what, member, expected], i) => {
      it(`with ${what}`, () => {
        const name = member.match(/interface (\w+?)s? /)[1];
        const members = Object.entries(fine).map(([n, m]) => (n === name ? member : m));
        const file = write(`case${i}`, members);
        assert.deepEqual(check(file), expected.map((line) => line.replace("FILE", file)));
      });
    });
  });
});
