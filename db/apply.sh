#!/usr/bin/env bash
# Applies the migration to one database in one transaction: a failure leaves the database as it
# was, and applying it a second time is refused. The connection comes from the usual libpq
# environment (PGHOST, PGPORT, PGUSER, PGDATABASE) or from psql arguments given here.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cat "$here"/migration/*.sql |
    psql --no-psqlrc --quiet --set ON_ERROR_STOP=1 --single-transaction "$@" --file -
