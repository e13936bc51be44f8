import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { resetWithoutPseudo } from "./src/build/resetWithoutPseudo.ts";

const folder = (path: string) => decodeURIComponent(new URL(path, import.meta.url).pathname);
const entry = folder("./src/main.tsx");
const src = folder("./src/");

// What the first screen (sign-in) needs stays in the entry's chunk; every
// module that only the other screens need goes into one chunk, loaded when
// the first of them opens. One chunk rather than one per screen: Brotli packs
// the screens' shared markup far better together.
const startup = new Set<string>();

function startupModules(): Plugin {
  return {
    name: "startup-modules",
    buildEnd() {
      startup.clear();
      const pending = [entry];
      while (pending.length > 0) {
        const id = pending.pop()!;
        if (startup.has(id)) continue;
        startup.add(id);
        const info = this.getModuleInfo(id);
        if (!info) continue;
        // The bundler lists a module's import() targets among its imports too.
        const later = new Set(info.dynamicallyImportedIds);
        pending.push(...info.importedIds.filter((imported) => !later.has(imported)));
      }
    },
  };
}

const code = (id: string) => id.startsWith(src) || id.includes("/node_modules/");

export default defineConfig({
  plugins: [react(), tailwindcss(), startupModules()],
  // Runs on the style sheet Tailwind has generated.
  css: { postcss: { plugins: [resetWithoutPseudo] } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The screens' chunk needs only what the sign-in screen has loaded, so
    // there is nothing to preload, nor a preload helper to carry.
    modulePreload: false,
    // Terser packs the script some 500 bytes smaller after Brotli than the
    // bundler's own minifier.
    minify: "terser",
    terserOptions: { compress: { passes: 3 } },
    rolldownOptions: {
      // Terser takes most of the build; no need to be told each time.
      checks: { pluginTimings: false },
      output: {
        codeSplitting: {
          // The start-up group goes first: a group also takes the imports of
          // its modules, and the screens' imports include start-up modules.
          groups: [
            { name: "ui", test: (id) => (code(id) && startup.has(id)), priority: 2 },
            { name: "screens", test: (id) => code(id) && !startup.has(id), priority: 1 },
          ],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    setupFiles: ["src/test/setup.ts"],
  },
});
