#!/usr/bin/env bash
# Runs a Windows test executable under Wine in the 144-DPI sibling of the current prefix. Wine
# reads LogPixels once when a process starts, and the tests of the other areas share the main
# prefix, so the DPI lives in a prefix of its own instead of being switched during a run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo=$(cd "$here/../../../.." && pwd)
base=${WINEPREFIX:-$repo/build/wine-prefix}
# Creates the sibling when it is missing (wine-env.sh normally did already).
WINEPREFIX=$base "$repo/tools/scripts/wine-prefix-setup.sh"
export WINEPREFIX=$base-dpi144
exec "$repo/tools/scripts/wine-run.sh" "$@"
