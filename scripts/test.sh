#!/usr/bin/env bash
# Builds Beacon and runs every test.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
"$here/setup.sh"
build="${BEACON_BUILD_DIR:-$top/build}"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${BEACON_JOBS:-$(nproc)}" "$@"
