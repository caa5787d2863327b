#!/usr/bin/env bash
# C++ unit tests and the desktop program's tests under Xvfb.
set -euo pipefail
cd "$LUNAVERA_BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 300
