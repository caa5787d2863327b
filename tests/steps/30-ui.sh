#!/usr/bin/env bash
# The interface: strict typecheck, lint (import zones, file names) and unit tests.
set -euo pipefail
cd "$LUNAVERA_TOP/ui"
npm run --silent typecheck
npm run --silent lint
npx vitest run --reporter=dot
