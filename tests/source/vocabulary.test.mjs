// The fixed texts stand in three places: the back end's vocabulary
// (src/records/vocabulary.h), the pages' (ui/src/lib/vocabulary.ts) and the
// SQL literals of the commands (src/commands/*.cc). A text in one of them
// that the others lack fails here.
//
//   node --test tests/source/vocabulary.test.mjs   (also run by ctest)

import assert from "node:assert/strict";
import { readFileSync, readdirSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
const read = (path) => readFileSync(join(root, path), "utf8");

// Groups the back end alone writes; the pages only show them.
const BACK_END_ONLY = new Set(["AuditAction", "SyncQueueAction"]);

// SQL literals that are no vocabulary: date arithmetic, empty texts and
// the fallbacks a statement shows for a missing value, the default unit and
// currency (the shop's measures, chosen on the screens).
const NOT_VOCABULARY = new Set(["", "now", "-30 days", "Noma'lum", "Unknown", "dona", "UZS"]);

/** Group name -> list of texts, from vocabulary.h. */
export function headerGroups(text) {
  const groups = new Map();
  const add = (group, value) => groups.set(group, [...(groups.get(group) ?? []), value]);
  for (const m of text.matchAll(/^struct (\w+) \{([\s\S]*?)^\};/gm))
    for (const c of m[2].matchAll(/static constexpr std::string_view k\w+ = "((?:\\.|[^"\\])*)";/g)) add(m[1], c[1]);
  for (const m of text.matchAll(/inline constexpr (\w+) \1::k\w+\{"((?:\\.|[^"\\])*)"\};/g)) add(m[1], m[2]);
  return groups;
}

/** Group name -> list of texts, from the `export const X = { ... } as const;` objects of vocabulary.ts. */
export function pageGroups(text) {
  const groups = new Map();
  for (const m of text.matchAll(/^export const (\w+) = \{([\s\S]*?)^\} as const;/gm))
    groups.set(m[1], [...m[2].matchAll(/^\s+\w+: "((?:\\.|[^"\\])*)",/gm)].map((c) => c[1]));
  return groups;
}

/** The single-quoted literals of every SQL statement in a C++ source, with '' read as one quote. */
export function sqlLiterals(source) {
  // Comments, character literals and string literals, in order; adjacent
  // string literals are one statement.
  const token = /\/\/[^\n]*|\/\*[\s\S]*?\*\/|'(?:\\.|[^'\\])+'|R"\(([\s\S]*?)\)"|"((?:\\.|[^"\\])*)"|(\S)/g;
  const statements = [];
  let current = null;
  for (const m of source.matchAll(token)) {
    const literal = m[1] ?? m[2];
    if (literal !== undefined) {
      current = (current ?? "") + literal;
      continue;
    }
    if (m[0].startsWith("//") || m[0].startsWith("/*")) continue;
    if (current !== null) statements.push(current);
    current = null;
  }
  if (current !== null) statements.push(current);
  const literals = [];
  for (const sql of statements.filter((s) => /\b(SELECT|INSERT|UPDATE|DELETE)\b/.test(s)))
    for (const l of sql.matchAll(/'((?:''|[^'])*)'/g)) {
      const value = l[1].replaceAll("''", "'");
      if (!value.includes("{}")) literals.push(value); // an fmt::format slot, filled from the vocabulary
    }
  return literals;
}

function commandsSql() {
  const dir = join(root, "src", "commands");
  return readdirSync(dir)
    .filter((f) => f.endsWith(".cc"))
    .flatMap((f) => sqlLiterals(readFileSync(join(dir, f), "utf8")).map((text) => ({ file: f, text })));
}

test("the back end's and the pages' vocabularies hold the same groups with the same texts", () => {
  const header = headerGroups(read("src/records/vocabulary.h"));
  const pages = pageGroups(read("ui/src/lib/vocabulary.ts"));
  assert.ok(header.size >= 5 && pages.size >= 5, "the groups could not be read");
  const shared = [...header.keys()].filter((g) => !BACK_END_ONLY.has(g));
  assert.deepEqual([...pages.keys()].sort(), shared.sort(), "a group stands on one side only");
  for (const group of shared) {
    const back = [...header.get(group)].sort();
    const front = [...pages.get(group)].sort();
    assert.deepEqual(front, back, `${group}: the texts differ (pages, then back end)`);
    assert.equal(new Set(back).size, back.length, `${group}: a text stands twice`);
  }
});

test("every fixed text in the commands' SQL is in the vocabulary", () => {
  const header = headerGroups(read("src/records/vocabulary.h"));
  const known = new Set([...header.values()].flat());
  const literals = commandsSql();
  assert.ok(literals.length > 20, "the SQL literals could not be read");
  const strays = literals.filter((l) => !known.has(l.text) && !NOT_VOCABULARY.has(l.text));
  assert.deepEqual(strays, [], "SQL literals that neither vocabulary names");
});

test("the readers find what the sources hold", () => {
  assert.deepEqual(
    sqlLiterals(`
      // 'a comment'
      conn.execute("UPDATE t SET s = 'To''lov' "
                   "WHERE k = 'b'", {x});
      fail("Bu 'matn' SQL emas");
      char c = '\\'';
      conn.execute("SELECT COALESCE(a, '') FROM t WHERE s IN ('{}')");`),
    ["To'lov", "b", ""],
  );
  assert.deepEqual(
    Object.fromEntries(headerGroups(`struct S {\n  static constexpr std::string_view kA = "x y";\n};\ninline constexpr AuditAction AuditAction::kB{"Z"};\n`)),
    { S: ["x y"], AuditAction: ["Z"] },
  );
  assert.deepEqual(Object.fromEntries(pageGroups(`export const S = {\n  /** note */\n  a: "x y",\n} as const;\n`)), { S: ["x y"] });
});
