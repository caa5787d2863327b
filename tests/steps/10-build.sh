#!/usr/bin/env bash
# Builds the interface (the desktop program embeds it) and every C++ program.
set -euo pipefail
cd "$LUNAVERA_TOP"
if [ -f ui/package.json ]; then
  (cd ui && npm run build --silent)
fi
cmake -S . -B "$LUNAVERA_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUNAVERA_WERROR=ON >/dev/null
cmake --build "$LUNAVERA_BUILD" --parallel "$(nproc)"
