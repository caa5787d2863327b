#!/usr/bin/env bash
# The hosted-service migration against a throwaway PostgreSQL server on a private socket: the
# stand-in, the migration (a second application must be refused), then the shared operation
# cases, the policies and the concurrency checks. The server is removed afterwards, also on
# failure.
set -euo pipefail
top=${LUNAVERA_TOP:-$(cd "$(dirname "$0")/../.." && pwd)}
cd "$top/db"

if [ ! -f node_modules/.lock-stamp ] || ! cmp -s package-lock.json node_modules/.lock-stamp; then
    npm ci --no-audit --no-fund --loglevel=error
    cp package-lock.json node_modules/.lock-stamp
fi

dir=$(mktemp -d)
trap 'test/cluster.sh stop "$dir"' EXIT
trap 'exit 1' INT TERM
eval "export $(test/cluster.sh start "$dir")"

# Applying twice is refused, in one transaction, leaving the first installation as it was.
if ./apply.sh >"$dir/second.log" 2>&1; then
    echo "a second application of the migration was not refused" >&2
    exit 1
fi
grep -q 'already installed' "$dir/second.log" || { cat "$dir/second.log" >&2; exit 1; }

"$top/tests/guard" --limit 110 --name "migration tests" -- node --test --test-concurrency=1 test/*.test.mjs
