#!/usr/bin/env bash
# Builds, installs and starts Beacon on its default database.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# Only the program's own targets: the tests are built by test.sh.
"$here/setup.sh" beacon_program
root=$("$here/install.sh" | tail -n 1)
if [[ -x "$root/Bin/VelBeacon" ]]; then
  exec "$root/Bin/VelBeacon" "$@"
fi
echo "Beacon is installed in $root, but its program $root/Bin/VelBeacon is missing." >&2
exit 1
