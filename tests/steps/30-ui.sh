#!/usr/bin/env bash
# The interface: strict typecheck, lint (import zones, file names), unit tests, and the fixed set
# of files of its build (step 10 built ui/dist).
set -euo pipefail
cd "$LUNAVERA_TOP/ui"
npm run --silent typecheck
npm run --silent lint
npx vitest run --reporter=dot
[ -f dist/index.html ] || npm run --silent build -- --logLevel error
node build-roles.mjs dist
