#!/usr/bin/env bash
# run-benchmarks.sh on a build folder whose parent does not exist yet, as build/release is in a
# fresh clone: the configure step must run and its log must be there to show when it fails.
# A stand-in cmake first on PATH fails the configure with a known line, so no real build runs.
#
#   run_benchmarks_fresh_clone_test.sh SOURCE_DIR
set -euo pipefail
source_dir=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-run-benchmarks-XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
cat >"$work/bin/cmake" <<'FAKE'
#!/usr/bin/env bash
echo "stand-in cmake: configure refused ($*)"
exit 1
FAKE
chmod +x "$work/bin/cmake"

build="$work/fresh/build/release"
status=0
output=$(PATH="$work/bin:$PATH" QUILLON_BENCH_JOBS=1 bash "$source_dir/tools/scripts/run-benchmarks.sh" "$build" 2>&1) ||
  status=$?

fail() {
  echo "FAILED: $*" >&2
  echo "--- the script said:" >&2
  echo "$output" >&2
  exit 1
}
((status != 0)) || fail "a configure that fails must fail the script"
[[ $output != *"No such file or directory"* ]] || fail "the script wrote into a folder that did not exist"
[[ $output == *"stand-in cmake: configure refused (--preset release -B $build)"* ]] ||
  fail "the configure log is not shown"
[[ -f $build.configure.log ]] || fail "no configure log beside the build folder"
echo "run-benchmarks.sh configures a fresh build folder and shows its log"
