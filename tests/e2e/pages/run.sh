#!/usr/bin/env bash
# End-to-end tests of the pages against the real executable.
# Needs: build/brovantelsima (the C++ build, which embeds ui/dist), Xvfb,
# /usr/bin/chromium, and `npm ci` in this folder.
set -uo pipefail
cd "$(dirname "$0")"

if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund >/dev/null || { echo "npm ci failed"; echo "0 passed, 1 failed"; exit 1; }
fi

# "window": the files named *-window (the real window driven by X input);
# "rest": the others (Chromium, and the window through WebDriver); none: all.
shopt -s nullglob
case "${1:-}" in
  window) files=(tests/*-window.test.mjs) ;;
  rest) files=(); for f in tests/*.test.mjs; do [[ $f == *-window.test.mjs ]] || files+=("$f"); done ;;
  *) files=(tests/) ;;
esac

node --test --test-concurrency=1 \
  --test-reporter=tap --test-reporter-destination=stderr \
  --test-reporter=./lib/summary-reporter.mjs --test-reporter-destination=stdout \
  "${files[@]}"
