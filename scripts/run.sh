#!/usr/bin/env bash
# Builds, installs and starts Beacon on its default database.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/setup.sh"
root=$("$here/install.sh" | tail -n 1)
if [[ -x "$root/Bin/VelBeacon" ]]; then
  exec "$root/Bin/VelBeacon" "$@"
fi
echo "Beacon is installed in $root, but its program $root/Bin/VelBeacon is missing." >&2
exit 1
