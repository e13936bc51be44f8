// node:test reporter that ends the run with "N passed, N failed".
export default async function* summary(source) {
  let passed = 0;
  let failed = 0;
  for await (const event of source) {
    if (event.data?.details?.type === "suite") continue;
    if (event.type === "test:pass") passed++;
    if (event.type === "test:fail") failed++;
  }
  yield `${passed} passed, ${failed} failed\n`;
}
