#!/usr/bin/env bash
# The local service driven through the unmodified hosted-service client (node --test).
# Each test file starts its own service on a free loopback port with a temporary data folder.
set -euo pipefail
# Given absolute paths of test files (tests/repeat does), it runs only those.
cd "$LUNAVERA_TOP/service/tests"
shopt -s nullglob
files=("$@")
((${#files[@]})) || files=(*.test.mjs)
((${#files[@]})) || { echo "no service tests"; exit 0; }
# Node 20 has the WebSocket the realtime client needs behind a flag. The realtime client's
# disconnect leaves a 10 s timer behind, so a file ends when its last test does, not when that
# timer runs out; a service a file forgot to stop is still caught, by the guard. The guard ends
# the runner with every service its test files started, should it run out of time.
"$LUNAVERA_TOP/tests/guard" --limit 230 --name "service tests" -- \
  node --experimental-websocket --no-warnings --test --test-force-exit --test-concurrency=4 "${files[@]}"
