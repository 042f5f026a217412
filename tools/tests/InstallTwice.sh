#!/usr/bin/env bash
# Lays out an installation tree from the build with scripts/install.sh, twice:
# both runs succeed, the second changes no setting and keeps the database.
# Arguments: the source folder and the build folder.
set -euo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
unset BEACON_REGISTRY_DIR
export BEACON_BUILD_DIR=$2 BEACON_ROOT="$tmp/root" XDG_CONFIG_HOME="$tmp/config"
hive="$BEACON_ROOT/Registry/Machine.reg"

bash "$src/scripts/install.sh" >"$tmp/first.log" 2>&1 || { cat "$tmp/first.log"; exit 1; }
for file in "$hive" "$BEACON_ROOT/Bin/VelInstall" "$BEACON_ROOT/Bin/VelReport.so" "$BEACON_ROOT/Bin/VelReportENU.rcc" \
  "$BEACON_ROOT/Bin/libplatform_storage.so" "$BEACON_ROOT/Data/Beacon.db" "$BEACON_ROOT/Data/Beacon.lock"; do
  [[ -s "$file" ]] || { echo "missing after installing: $file"; exit 1; }
done
# Every shared platform layer a program or module needs is found in the
# installed Bin/, not in the build it came from.
for file in "$BEACON_ROOT"/Bin/*.so "$BEACON_ROOT"/Bin/Vel*; do
  [[ -f "$file" && -x "$file" || "$file" == *.so ]] || continue
  { ldd "$file" 2>/dev/null || true; } | awk '/libplatform_/ { print $1, $3 }' | while read -r name found; do
    [[ "$found" == "$BEACON_ROOT/Bin/$name" ]] || { echo "$file finds $name at $found"; exit 1; }
  done
done
grep -q 'InprocServer32' "$hive" || { echo "no server registered in $hive"; exit 1; }
grep -qF "\"$BEACON_ROOT/Bin/VelInstall\"=sz:" "$hive" || { echo "no file version recorded in $hive"; exit 1; }
grep -qi "6C016881-21BE-11D4-9E2E-00E029102EFB" "$hive" || { echo "the meter object is not registered in $hive"; exit 1; }
grep -qF "\"$BEACON_ROOT/Bin/VelReport.so\"=sz:" "$hive" || { echo "no file version recorded for the report library in $hive"; exit 1; }
cp "$hive" "$tmp/first.reg"
cp "$BEACON_ROOT/Data/Beacon.db" "$tmp/first.db"

bash "$src/scripts/install.sh" >"$tmp/second.log" 2>&1 || { cat "$tmp/second.log"; exit 1; }
cmp "$tmp/first.reg" "$hive" || { diff "$tmp/first.reg" "$hive"; exit 1; }
cmp "$tmp/first.db" "$BEACON_ROOT/Data/Beacon.db" || { echo "the second run changed the database"; exit 1; }
[[ "$(tail -n 1 "$tmp/second.log")" == "$BEACON_ROOT" ]] || { echo "install.sh must end with the root"; exit 1; }
