#!/usr/bin/env bash
# Drives the deployed Windows product end to end under Wine on a virtual display: builds the
# product against the stand-in backend (the windows-loopback preset, port 8765 compiled in) and
# deploys it, builds the journey (tests/host/win/product, in the mingw build), the stand-in
# backend and the screenshot tool (the dev build, native), starts the backend on loopback, runs
# the journey and compares the orb it saw with the orb the Linux build draws.
#
#   wine-product-journey.sh [OUTPUT]   screenshots into OUTPUT (default build/windows-loopback/journey)
#
# Needs the Windows libraries' prefix (tools/scripts/build-windows-deps.sh) and configured dev and
# mingw builds. JOBS sets the parallel jobs (default: all cores).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${JOBS:-$(nproc)}
port=8765
build=build/windows-loopback
output=$(realpath -m "${1:-$build/journey}")
say() { echo "wine-product-journey: $*"; }

# shellcheck source=windows-configure.sh
source tools/scripts/windows-configure.sh
say "building and deploying the product into $build/bin (backend http://127.0.0.1:$port)"
configure_windows_preset wine-product-journey windows-loopback "$build"
cmake --build "$build" -j "$jobs"
say "building the journey and the stand-in backend"
cmake --build --preset mingw -j "$jobs" --target host_win_product_journey
cmake --build --preset dev -j "$jobs" --target quillon-backend quillon-screenshot

# shellcheck source=background.sh
source tools/scripts/background.sh
backend_log=$(mktemp)
trap 'stop_background_jobs; rm -f "$backend_log"' EXIT
# shellcheck source=wine-env.sh
source tools/scripts/wine-env.sh
start_stand_in_backend build/dev/bin/quillon-backend "$port" "$backend_log" ||
  { cat "$backend_log" >&2; echo "wine-product-journey: the stand-in backend did not start on port $port" >&2; exit 1; }

rm -rf "$output" && mkdir -p "$output"
say "running the journey; screenshots into $output"
QUILLON_PRODUCT_DIR=$PWD/$build/bin QUILLON_JOURNEY_OUTPUT=$output \
  tools/scripts/wine-run.sh build/mingw/tests/host_win_product/host_win_product_journey.exe

# The idle orb of the "shell-orbs" sample sits in the first 150-pixel cell, its 56-pixel box 40
# pixels down; the journey's orb.png is the orb's 56-pixel disc. Inside the body only (radius
# 22), where neither the desktop nor the view's fill shows.
say "comparing the orb with the Linux build's"
QT_QPA_PLATFORM=offscreen build/dev/bin/quillon-screenshot --out "$output/linux" --view shell-orbs >/dev/null
python3 tools/scripts/wine-screenshot.py --radius 22 --tolerance 16 \
  --compare "$output/linux/shell-orbs-light-100.png,75,68" "$output/orb.png,28,28"
