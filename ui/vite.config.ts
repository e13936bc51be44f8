import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import optimizeLocales from "@react-aria/optimize-locales-plugin";
import { resetWithoutPseudo } from "./src/build/resetWithoutPseudo.ts";

// Each screen is imported lazily, so its code is a chunk of its own that
// loads when the screen is first opened.
export default defineConfig({
  // The date field's library carries its screen-reader texts in 34 languages;
  // Uzbek is not among them and falls back to English, so only that one is built in.
  plugins: [react(), tailwindcss(), optimizeLocales.vite({ locales: ["en-US"] })],
  // Runs on the style sheet Tailwind has generated.
  css: { postcss: { plugins: [resetWithoutPseudo] } },
  build: {
    outDir: "dist",
    emptyOutDir: true,
  },
  test: {
    environment: "jsdom",
    include: ["src/**/*.test.{ts,tsx}"],
    restoreMocks: true,
    setupFiles: ["src/test/setup.ts"],
  },
});
