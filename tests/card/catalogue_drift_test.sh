#!/usr/bin/env bash
# The catalogue compiled into the card tool is what scripts/catalogue.py
# makes of the CHIP-8 database's files, byte for byte; skipped (77) where
# the database or Python is not there.
#   catalogue_drift_test.sh SOURCE_DIR DATABASE_DIR
set -euo pipefail
SOURCE=$1
DATABASE=$2
if [ ! -f "$DATABASE/programs.json" ]; then
    echo "SKIP: no CHIP-8 database at $DATABASE"
    exit 77
fi
if ! command -v python3 >/dev/null; then
    echo "SKIP: no python3"
    exit 77
fi
VENDORED=$SOURCE/tools/card/catalogue/catalogue_data.cpp
if ! python3 "$SOURCE/scripts/catalogue.py" "$DATABASE" --output - | cmp -s - "$VENDORED"; then
    echo "FAIL: $VENDORED is not what scripts/catalogue.py makes of $DATABASE: run it again"
    exit 1
fi
cmp -s "$DATABASE/LICENSE.md" "$SOURCE/tools/card/catalogue/LICENSE.md" || {
    echo "FAIL: tools/card/catalogue/LICENSE.md is not the database's LICENSE.md"
    exit 1
}
echo "the catalogue is the database's"
