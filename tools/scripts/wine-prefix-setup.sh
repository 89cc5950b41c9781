#!/usr/bin/env bash
# Prepares what the host tests need beside the Wine prefix in $WINEPREFIX (which exists):
# a sibling prefix "$WINEPREFIX-dpi144" whose system DPI is 144, for the host window's
# high-DPI tests (tests/host/win/window/run_in_dpi144_prefix.sh). Wine reads LogPixels once per
# process, so a separate prefix keeps the other tests at 96 DPI even when they run in parallel.
# Idempotent: once the sibling is made, a run costs one file test.
set -euo pipefail

base=${WINEPREFIX:?WINEPREFIX must name the main prefix}
dpi_prefix="$base-dpi144"
marker="$dpi_prefix/.quillon-dpi144"

[[ -f "$marker" ]] && exit 0

mkdir -p "$(dirname "$dpi_prefix")"
exec 9>"$dpi_prefix.lock"
flock 9
[[ -f "$marker" ]] && exit 0

export WINEPREFIX=$dpi_prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winedbg.exe=d;mscoree=d;mshtml=d}
mkdir -p "$dpi_prefix"
wineboot -i >/dev/null 2>&1 || true
# A failure here must not stop the caller's whole test run: without the marker the 144-DPI test
# reports the missing DPI itself, and the next run tries again.
if wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1; then
  wineserver -w || true
  touch "$marker"
else
  echo "wine-prefix-setup: could not set LogPixels in $dpi_prefix" >&2
  wineserver -w || true
fi
