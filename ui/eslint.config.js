// The page code's linter: the rules of the Vite React template (ESLint's and
// typescript-eslint's recommended sets, React's rules of hooks with their
// dependency check). Run by CTest as pages_lint.
import js from "@eslint/js";
import { defineConfig, globalIgnores } from "eslint/config";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

export default defineConfig([
  globalIgnores(["dist"]),
  {
    files: ["**/*.{ts,tsx}"],
    extends: [js.configs.recommended, tseslint.configs.recommended, reactHooks.configs.flat.recommended],
    languageOptions: {
      ecmaVersion: 2022,
      globals: globals.browser,
    },
    rules: {
      // A screen's loading runs through useEffectAfterPaint: its dependency lists are checked as useEffect's.
      "react-hooks/exhaustive-deps": ["warn", { additionalHooks: "^useEffectAfterPaint$" }],
    },
  },
  {
    files: ["tools/**", "vite.config.ts", "eslint.config.js"],
    languageOptions: { globals: globals.node },
  },
]);
