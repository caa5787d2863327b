#!/usr/bin/env bash
# Fuzzes the REST query-string parser for a bounded time (libFuzzer, clang, ASan + UBSan).
set -euo pipefail
cd "$LUNAVERA_TOP"
out="$LUNAVERA_BUILD/fuzz"
cmake -S service/fuzz -B "$out" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" --parallel 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A copy of the seed corpus, so that the run never writes into the source tree.
cp -r service/fuzz/corpus/query_parser "$work/corpus"
"$out/fuzz_query_parser" -max_total_time=45 -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$work/" "$work/corpus" 2>"$work/log" || {
  tail -n 60 "$work/log"
  for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-*; do
    [ -e "$crash" ] && { echo "input: $crash"; od -c "$crash" | head -n 20; }
  done
  exit 1
}
tail -n 2 "$work/log"
