#!/usr/bin/env bash
# Lays out the installation tree under $BEACON_ROOT (default ~/.local/share/beacon)
# from a finished build: programs, modules, drivers and satellite bundles in Bin/,
# then registration, registry defaults and the database through the installer.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(dirname "$here")
build="${BEACON_BUILD_DIR:-$top/build}"
root="${BEACON_ROOT:-$HOME/.local/share/beacon}"

mkdir -p "$root/Bin"
# Files are replaced, never rewritten in place: a running program keeps the
# libraries it has mapped.
[[ -d "$build/Bin" ]] && cp -a --remove-destination "$build/Bin/." "$root/Bin/"
if [[ -x "$root/Bin/VelInstall" ]]; then
  "$root/Bin/VelInstall" "$root"
fi
echo "$root"
