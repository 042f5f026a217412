# Sourced by the virtual-display tests: checks that the tools they need are
# installed (ends the test with 77, skipped, when one is missing), makes a
# temporary folder removed on exit ($tmp) and lays out a fresh installation
# tree there with the install script, as the README's run command does ($root).
# Before sourcing: src, build and out set, and `needs` naming the tools and the
# packages that bring them.
for tool in "${needs[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (packages ${packages:-xvfb, x11-utils}): skipped"
    exit 77
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out" "$tmp/run"
chmod 700 "$tmp/run"
unset BEACON_REGISTRY_DIR QT_QPA_PLATFORM
export BEACON_BUILD_DIR=$build BEACON_ROOT="$tmp/root" XDG_CONFIG_HOME="$tmp/config" XDG_RUNTIME_DIR="$tmp/run"
root=$(bash "$src/scripts/install.sh" 2>"$tmp/install.log" | tail -n 1) || { cat "$tmp/install.log"; exit 1; }
