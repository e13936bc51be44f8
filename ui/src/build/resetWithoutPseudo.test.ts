import { describe, expect, it } from "vitest";
import { resetWithoutPseudo, withoutUniversalPseudo } from "./resetWithoutPseudo";

describe("withoutUniversalPseudo", () => {
  it.each([
    [["*", "::after", "::before", "::backdrop", "::file-selector-button"], ["*", "::backdrop", "::file-selector-button"]],
    [["*", ":before", ":after", "::backdrop"], ["*", "::backdrop"]],
    [["*"], ["*"]],
    // Only a list that reaches every element loses them: a named element's own pseudo-elements stay.
    [[".badge::before"], [".badge::before"]],
    [["::before", "::after"], ["::before", "::after"]],
    [["body *"], ["body *"]],
    [["#print-section", "#print-section *"], ["#print-section", "#print-section *"]],
  ])("%j becomes %j", (selectors, expected) => {
    expect(withoutUniversalPseudo(selectors)).toEqual(expected);
  });

  it("rewrites the rule it is given and leaves other rules untouched", () => {
    const reset = { selectors: ["*", "::after", "::before", "::backdrop"] };
    const other = { selectors: [".a", ".b::after"] };
    resetWithoutPseudo.Rule(reset);
    resetWithoutPseudo.Rule(other);
    expect(reset.selectors).toEqual(["*", "::backdrop"]);
    expect(other.selectors).toEqual([".a", ".b::after"]);
  });
});
