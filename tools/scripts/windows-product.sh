#!/usr/bin/env bash
# Builds the Windows product: cross-builds the libraries first when this machine has no prefix for
# them yet (tools/scripts/build-windows-deps.sh, about an hour on 8 cores the first time, nothing
# afterwards), then configures and builds the `windows` preset into build/windows, which lays out
# build/windows/bin as a Windows user receives it and packs build/windows/QuillonAI-*-windows-x64.zip.
#
#   windows-product.sh            deps if needed, then build and deploy
#   windows-product.sh --deps     only the libraries
#
# JOBS sets the parallel jobs (default: all cores). On a shared machine run it under `nice`.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${JOBS:-$(nproc)}
say() { echo "windows-product: $*"; }

deps=$(tools/scripts/build-windows-deps.sh --print-prefix)
if ! tools/scripts/build-windows-deps.sh --check; then
  say "building the Windows libraries into $deps"
  JOBS=$jobs tools/scripts/build-windows-deps.sh
fi
[[ ${1:-} == --deps ]] && exit 0

say "configuring build/windows against $deps"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake --preset windows -B build/windows -DQUILLON_WINDOWS_DEPS="$deps" "${launcher[@]}" >/dev/null
say "building and deploying"
cmake --build build/windows -j "$jobs"
say "product: build/windows/bin/QuillonAI.exe, $(ls build/windows/QuillonAI-*-windows-x64.zip)"
