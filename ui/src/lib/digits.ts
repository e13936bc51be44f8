/**
 * A typed amount with every character that is not a digit removed, read as a
 * whole number ("1 250 000 so'm" is 1250000). Without any digit it is NaN,
 * which the command client sends as null.
 */
export function wholeNumberFromDigits(text: string): number {
  return parseInt(text.replace(/[^0-9]/g, ""), 10);
}
