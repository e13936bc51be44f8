import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { resetWithoutPseudo } from "./src/build/resetWithoutPseudo.ts";

// Each screen is imported lazily, so its code is a chunk of its own that
// loads when the screen is first opened.
export default defineConfig({
  plugins: [react(), tailwindcss()],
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
