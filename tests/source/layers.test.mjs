// The layers include only downwards: a file may include its own layer and
// those below it (README's architecture table), never one above.
//
//   node --test tests/source/layers.test.mjs   (also run by ctest)

import assert from "node:assert/strict";
import { existsSync, readFileSync, readdirSync } from "node:fs";
import { dirname, join, relative } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

const root = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

// Top to bottom. `folder` is where a layer's files stand; an include names
// its file from src/ or from the tree's root (app_config/...).
export const LAYERS = [
  { name: "entry", folder: "src" }, // the files directly in src/
  { name: "shell", folder: "src/shell" },
  { name: "application context", folder: "app_config" },
  { name: "command interface", folder: "src/command_interface" },
  { name: "commands", folder: "src/commands" },
  { name: "records", folder: "src/records" },
  { name: "db", folder: "src/db" },
  { name: "lib", folder: "src/lib" },
];

/** The layer's index of a file path relative to the tree's root, or -1. */
export function layerOf(path) {
  let best = -1;
  for (const [i, layer] of LAYERS.entries()) {
    const inside = layer.name === "entry" ? dirname(path) === "src" : path.startsWith(layer.folder + "/");
    if (inside) best = i;
  }
  return best;
}

/** Where `#include "name"` leads from a file (relative path), or null when it names no file of ours. */
export function includedPath(name, exists) {
  for (const candidate of [join("src", name), name]) if (exists(candidate)) return candidate;
  // Files the build generates (lib/settings_defaults.h) stand beside their .in.
  for (const candidate of [join("src", name + ".in"), name + ".in"]) if (exists(candidate)) return candidate.slice(0, -3);
  return null;
}

/** The upward includes and the unknown ones in `files` ({path, text}). */
export function violations(files, exists) {
  const found = [];
  for (const { path, text } of files) {
    const from = layerOf(path);
    for (const m of text.matchAll(/^\s*#\s*include\s+"([^"]+)"/gm)) {
      const target = includedPath(m[1], exists);
      if (target === null) {
        found.push(`${path}: "${m[1]}" is no file of the tree`);
        continue;
      }
      const to = layerOf(target);
      if (to === -1) found.push(`${path}: "${m[1]}" lies outside the layers`);
      else if (to < from) found.push(`${path} (${LAYERS[from].name}) includes "${m[1]}" (${LAYERS[to].name}), a layer above`);
    }
  }
  return found;
}

function sources(folder) {
  const out = [];
  const walk = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const full = join(dir, entry.name);
      if (entry.isDirectory()) walk(full);
      else if (/\.(cc|h|inc)$/.test(entry.name)) out.push({ path: relative(root, full), text: readFileSync(full, "utf8") });
    }
  };
  walk(join(root, folder));
  return out;
}

test("every include of src/ and app_config/ runs to its own layer or one below", () => {
  const files = [...sources("src"), ...sources("app_config")];
  assert.ok(files.length > 50, "the sources could not be read");
  for (const { path } of files) assert.notEqual(layerOf(path), -1, `${path} stands in no layer`);
  assert.deepEqual(violations(files, (p) => existsSync(join(root, p))), []);
});

test("an upward or unknown include is reported", () => {
  const tree = new Set(["src/lib/settings.h", "src/db/connection.h", "src/commands/orders.h", "src/shell/window.h", "app_config/permissions.h", "src/lib/settings_defaults.h.in"]);
  const exists = (p) => tree.has(p);
  const files = [
    { path: "src/db/connection.cc", text: '#include "db/connection.h"\n#include "lib/settings.h"\n#include <sqlite3.h>\n' },
    { path: "src/lib/settings.cc", text: '#include "lib/settings_defaults.h"\n' },
    { path: "src/db/schema.cc", text: '#include "commands/orders.h"\n' },
    { path: "app_config/permissions.cc", text: '  #  include "shell/window.h"\n' },
    { path: "src/commands/orders.cc", text: '#include "app_config/permissions.h"\n#include "orders_helper.h"\n' },
  ];
  assert.deepEqual(violations(files, exists), [
    'src/db/schema.cc (db) includes "commands/orders.h" (commands), a layer above',
    'app_config/permissions.cc (application context) includes "shell/window.h" (shell), a layer above',
    'src/commands/orders.cc (commands) includes "app_config/permissions.h" (application context), a layer above',
    'src/commands/orders.cc: "orders_helper.h" is no file of the tree',
  ]);
});
