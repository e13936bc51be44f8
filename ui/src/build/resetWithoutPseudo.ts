// Tailwind's reset ("*, ::before, ::after, ::backdrop { margin: 0; ... }")
// matches the ::before and ::after of every element, so WebKit resolves those
// two pseudo-elements' styles for each element it styles, though the pages
// draw neither: a new screen's style took about twice as long (18 ms against
// 10 ms for the customers screen's 630 elements in the window). The reset's
// other parts stay as they are.

/** A CSS rule as PostCSS gives it to a plugin, as far as this one reads it. */
interface Rule {
  selectors: string[];
}

const pseudoElements = new Set(["::before", "::after", ":before", ":after"]);

/** A selector list with `*` in it loses its bare ::before and ::after; any other stays whole. */
export function withoutUniversalPseudo(selectors: string[]): string[] {
  if (!selectors.includes("*")) return selectors;
  return selectors.filter((selector) => !pseudoElements.has(selector));
}

/** The PostCSS plugin that applies `withoutUniversalPseudo` to every rule of the pages' style sheet. */
export const resetWithoutPseudo = {
  postcssPlugin: "reset-without-pseudo",
  Rule(rule: Rule) {
    const kept = withoutUniversalPseudo(rule.selectors);
    if (kept.length !== rule.selectors.length) rule.selectors = kept;
  },
};
