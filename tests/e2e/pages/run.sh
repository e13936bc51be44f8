#!/usr/bin/env bash
# End-to-end tests of the pages against the real executable.
# Needs: build/brovantelsima (the C++ build, which embeds ui/dist), Xvfb,
# /usr/bin/chromium, and `npm ci` in this folder.
set -uo pipefail
cd "$(dirname "$0")"

if [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund >/dev/null || { echo "npm ci failed"; echo "0 passed, 1 failed"; exit 1; }
fi

node --test --test-concurrency=1 \
  --test-reporter=tap --test-reporter-destination=stderr \
  --test-reporter=./lib/summary-reporter.mjs --test-reporter-destination=stdout \
  tests/
