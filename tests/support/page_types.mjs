// Reading the pages' TypeScript types for the tests that hold them against
// the back end (the command map, the record types): the compiler from
// ui/node_modules with the pages' own options.

import assert from "node:assert/strict";
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

export const uiDir = fileURLToPath(new URL("../../ui/", import.meta.url));
export const ts = createRequire(join(uiDir, "package.json"))("typescript");

export function compilerOptions() {
  const { config, error } = ts.readConfigFile(join(uiDir, "tsconfig.json"), ts.sys.readFile);
  assert.equal(error, undefined);
  return ts.parseJsonConfigFileContent(config, ts.sys, uiDir).options;
}

/** Whether the symbol's declaration carries the JSDoc tag @remoteOnly. */
export const remoteOnlyTag = (symbol) =>
  (symbol.declarations ?? []).some((d) => ts.getJSDocTags(d).some((t) => t.tagName.text === "remoteOnly"));

/** What a key's type admits, member by member of its union; an array as "Element[]". */
export function typeKinds(checker, type) {
  const members = type.isUnion() ? type.types : [type];
  return new Set(
    members.map((t) => {
      if (t.flags & ts.TypeFlags.Null) return "null";
      if (t.flags & ts.TypeFlags.Undefined) return "undefined";
      if (t.flags & ts.TypeFlags.NumberLike) return "number";
      if (t.flags & ts.TypeFlags.StringLike) return "string";
      if (checker.isArrayType(t)) return `${checker.typeToString(checker.getTypeArguments(t)[0])}[]`;
      return checker.typeToString(t);
    }),
  );
}
