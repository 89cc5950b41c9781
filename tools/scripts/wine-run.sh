#!/usr/bin/env bash
# Runs a cross-built Windows executable under Wine: ctest's cross-compiling emulator.
# tools/scripts/wine-env.sh prepares the prefix and the display once per run.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${WINEPREFIX:-$here/../../build/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-winedbg.exe=d;mscoree=d;mshtml=d}
export DISPLAY=${DISPLAY:-:97}
exec wine "$@"
