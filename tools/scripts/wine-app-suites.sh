#!/usr/bin/env bash
# Cross-builds the application's own test suites against the Windows Qt (the windows-suites
# preset) and runs them under Wine on the offscreen platform, with the Qt engine's own tests on
# the windows platform plug-in:
#   the channel layer (engine core and engine view), the coroutine kit, the cipher (writing),
#   the preference store (in its Windows folder), the identity and configuration records, the
#   backend client's records and event-stream reader, the backend client itself against the
#   stand-in running in-process (over the Windows socket layer), the Qt engine adapter.
#
#   wine-app-suites.sh [SUITE...]   default: all of the above
#
# Needs the Windows libraries' prefix (tools/scripts/build-windows-deps.sh). JOBS sets the parallel
# jobs (default: all cores).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
jobs=${JOBS:-$(nproc)}
build=build/windows-suites
suites=("$@")
if ((${#suites[@]} == 0)); then
  suites=(engine_core_tests engine_view_tests app_kit_tests app_writing_tests app_preferences_tests
    app_identity_tests app_config_tests app_api_unit_tests app_api_client_tests host_win_qt_engine_tests)
fi
say() { echo "wine-app-suites: $*"; }

# shellcheck source=windows-configure.sh
source tools/scripts/windows-configure.sh
configure_windows_preset wine-app-suites windows-suites "$build"
say "building ${suites[*]}"
cmake --build "$build" -j "$jobs" --target "${suites[@]}"

# shellcheck source=wine-env.sh
source tools/scripts/wine-env.sh
failed=()
for suite in "${suites[@]}"; do
  exe=$(find "$build/tests" -name "$suite.exe" -print -quit)
  [[ -n $exe ]] || { failed+=("$suite (not built)"); continue; }
  say "running $suite"
  log=$build/$suite.wine.log
  if QT_QPA_PLATFORM=offscreen "$build/wine-qt-run.sh" "$exe" --gtest_brief=1 2>&1 | tee "$log"; then
    continue
  fi
  # Cases bound by short time limits can miss them under emulation on a loaded machine: the cases
  # that failed run once more on their own, and the suite passes only if they pass then.
  cases=$(sed -nE 's/^\[  FAILED  \] ([^ ,]+)( \(|,).*/\1/p' "$log" | sort -u | paste -sd: -)
  if [[ -n $cases ]] &&
    QT_QPA_PLATFORM=offscreen "$build/wine-qt-run.sh" "$exe" --gtest_brief=1 --gtest_filter="$cases"; then
    say "$suite: passed when run again: ${cases//:/ }"
  else
    failed+=("$suite")
  fi
done
if ((${#failed[@]})); then
  echo "wine-app-suites: failed: ${failed[*]}" >&2
  exit 1
fi
say "all ${#suites[@]} suites passed"
