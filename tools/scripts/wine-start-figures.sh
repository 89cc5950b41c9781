#!/usr/bin/env bash
# The Windows product's figures under Wine, side by side in one run: the time from starting
# QuillonAI.exe to the orb's first frame beside the same for the smallest Qt Widgets program built
# against the same libraries (tests/host/win/figures), interleaved runs with their median and
# range (goal: at most 1.3 times the reference), and the size of the product's zip (goal: at most
# 20 MB). Figures, not a test: it fails only when something does not build or start.
#
#   wine-start-figures.sh [RUNS]   default 5 runs of each
#
# Needs the Windows libraries' prefix (tools/scripts/build-windows-deps.sh) and a configured mingw
# build. JOBS sets the parallel jobs (default: all cores).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${JOBS:-$(nproc)}
runs=${1:-5}
product_build=build/windows-loopback
say() { echo "wine-start-figures: $*"; }

# shellcheck source=windows-configure.sh
source tools/scripts/windows-configure.sh
say "building and deploying the product into $product_build/bin, and the reference program"
configure_windows_preset wine-start-figures windows-loopback "$product_build"
cmake --build "$product_build" -j "$jobs"
cmake --build "$product_build" -j "$jobs" --target host_win_minimal_qt_window
say "building the harness"
cmake --build --preset mingw -j "$jobs" --target host_win_start_figures

# The reference runs from a copy of the deployed folder, so both load the same Qt libraries and
# plug-ins from the same place.
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp -a "$product_build/bin/." "$folder/"
cp "$product_build/host/win/host_win_minimal_qt_window.exe" "$folder/"

# shellcheck source=wine-env.sh
source tools/scripts/wine-env.sh
say "$runs interleaved starts of each, to the first frame"
tools/scripts/wine-run.sh build/mingw/tests/host_win_figures/host_win_start_figures.exe \
  "$folder/QuillonAI.exe" "$folder/host_win_minimal_qt_window.exe" "$runs"

zip=$(find "$product_build" -maxdepth 1 -name 'QuillonAI-*-windows-x64.zip' -print -quit)
[[ -n $zip ]] || { echo "wine-start-figures: the product's zip was not made" >&2; exit 1; }
bytes=$(stat -c %s "$zip")
say "$(basename "$zip"): $bytes bytes, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1048576 }') MiB (goal at most 20 MB)"
