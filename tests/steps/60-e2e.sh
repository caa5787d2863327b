#!/usr/bin/env bash
# Browser tests of the interface in headless Chromium against a fresh local service.
set -euo pipefail
exec "$LUNAVERA_TOP/tests/e2e/run"
