#!/usr/bin/env bash
# The test command: installs what is missing, builds every preset, runs every test.
#   dev     Debug build, all tests
#   asan    AddressSanitizer + UndefinedBehaviorSanitizer, all tests
#   mingw   Windows cross build; its tests run under Wine on a virtual display
#   Windows the application's suites and the product against the Windows libraries' prefix (built
#           first when missing), the suites and the product's journey against Notepad under Wine
#   fuzz    clang libFuzzer targets, each run for a bounded time
# The dev test run comes last, so the output ends with ctest's summary line.
set -euo pipefail
cd "$(dirname "$0")/../.."

bash tools/scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${QUILLON_FUZZ_SECONDS:-30}

# Each step names itself and the disk space left, so a full disk shows where it filled.
step() { printf '\n==== %s ====  (%s free)\n' "$*" "$(df -h --output=avail . | tail -1 | tr -d ' ')"; }

# Object files are cached outside the clone by ccache, keyed by what compiled them, so a second
# run on the same machine rebuilds only what changed; paths inside the clone hash as relative.
launcher=()
if command -v ccache >/dev/null 2>&1; then
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-20G}
  export CCACHE_SLOPPINESS=pch_defines,time_macros
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

mkdir -p build
for preset in dev asan mingw fuzz; do
  step "configure $preset"
  cmake --preset "$preset" "${launcher[@]}" >"build/configure-$preset.log" 2>&1 || { cat "build/configure-$preset.log"; exit 1; }
  if grep -q 'QUILLON-MISSING-SOURCE' "build/configure-$preset.log"; then
    grep -A2 'QUILLON-MISSING-SOURCE' "build/configure-$preset.log"; exit 1
  fi
done

# Each preset but dev is built, run and then removed before the next is built, so the disk holds
# at most two build trees at a time (a full set of four outgrew a CI machine's disk once).
release() { rm -rf "build/$1"; }

step "build dev"; cmake --build --preset dev -j "$jobs"

step "benchmarks (each program once, briefly)"
# Not for their figures: a benchmark program that crashes or fails, even at its exit, fails here.
# Benchmark programs are named *_benchmark or *_benchmarks; other tools beside them (the parse's
# instruction-count driver) take arguments of their own.
for program in build/dev/benchmarks/*/*; do
  [[ -x "$program" && -f "$program" ]] || continue
  name=$(basename "$program")
  [[ $name == *_benchmark || $name == *_benchmarks ]] || continue
  echo "-- $name"
  "$program" --benchmark_min_time=0.01 >"build/dev/benchmarks/$name.log" 2>&1 ||
    { status=$?; tail -30 "build/dev/benchmarks/$name.log"; echo "$name failed (exit code $status)"; exit 1; }
done

step "build fuzz"; cmake --build --preset fuzz -j "$jobs" --target fuzz_all

step "fuzz (${fuzz_seconds}s each)"
for fuzzer in build/fuzz/fuzz/*/fuzz_*; do
  [[ -x "$fuzzer" && -f "$fuzzer" ]] || continue
  name=$(basename "$fuzzer")
  corpus_seed="fuzz/corpus/${name#fuzz_}"
  work="build/fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [[ -d "$corpus_seed" ]] && seeds+=("$corpus_seed")
  echo "-- $name"
  "$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$work" "${seeds[@]}" \
    >"build/fuzz/$name.log" 2>&1 || { tail -50 "build/fuzz/$name.log"; exit 1; }
done
release fuzz

step "build mingw"; cmake --build --preset mingw -j "$jobs"

step "test mingw (Wine)"
# shellcheck source=wine-env.sh
source tools/scripts/wine-env.sh
# shellcheck source=pulse-test-env.sh
source tools/scripts/pulse-test-env.sh
# One wineserver per prefix for the whole step, kept 30 s past its last client: by default each
# test's wine starts one that stops 3 s after the last client leaves, and a wine that connects as
# it stops fails its test with "recvmsg: Connection reset by peer" (seen on a loaded machine).
for prefix in "$WINEPREFIX" "$WINEPREFIX-dpi144"; do
  if [[ -f $prefix/system.reg ]]; then WINEPREFIX=$prefix wineserver -p30; fi
done
# A test that fails runs once more: twice in a loaded run a test's wine ended at once with no
# output of the test (with Wine's own messages off), and the same test passed alone every time.
# A fault of the code fails both runs.
ctest --preset mingw -j "$jobs" --repeat until-pass:2

step "Windows product (libraries' prefix, product, journey under Wine)"
# The prefix lives outside the clone, keyed by what built it: a machine builds it once (about 25
# minutes on 8 free cores); the journey needs the mingw build's harness and the dev build's
# stand-in backend, so it runs before the mingw tree goes.
windows_start=$SECONDS
tools/scripts/build-windows-deps.sh --check || JOBS=$jobs bash tools/scripts/build-windows-deps.sh
JOBS=$jobs bash tools/scripts/wine-app-suites.sh
release windows-suites
JOBS=$jobs bash tools/scripts/wine-product-journey.sh build/windows-journey
release windows-loopback
echo "Windows product step: $((SECONDS - windows_start)) s"
release mingw

step "build asan"; cmake --build --preset asan -j "$jobs"

step "test asan"
ctest --preset asan -j "$jobs"
release asan

step "test dev"
ctest --preset dev -j "$jobs"
