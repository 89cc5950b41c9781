#!/usr/bin/env bash
# Writes cmake/app_startup_order.ld: the functions of the application library that run from the
# start to the idle orb, which Linux release builds place together ahead of the rest of its code
# (quillon_startup_layout in cmake/QuillonBuild.cmake says why).
#
#   tools/scripts/order-startup-code.sh [build-dir]
#     build-dir   a release build folder (default build/release, configured with the preset)
#
#   QUILLON_ORDER_SECONDS  how long the application runs under callgrind before it is stopped
#                          (default 40: the start takes a few seconds there, the rest is the
#                          idle orb breathing)
#   QUILLON_ORDER_DISPLAY  the virtual display when DISPLAY is unset (default :96)
#
# It runs the start-up benchmark's copy of the application (the product's sources, the backend
# address on loopback) against the stand-in backend with an empty home, as the benchmark does,
# and lists every function of app.so that callgrind saw run. Run it again when the start-up path
# has changed much; a stale list only costs memory, never correctness.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/release}
seconds=${QUILLON_ORDER_SECONDS:-40}
out=cmake/app_startup_order.ld
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 5)); then
  echo "order-startup-code: QUILLON_ORDER_SECONDS must be a number of seconds, at least 5, not '$seconds'" >&2
  exit 2
fi
say() { echo "order-startup-code: $*" >&2; }

if ! command -v valgrind >/dev/null; then
  say "installing valgrind"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends valgrind >/dev/null
fi
command -v python3 >/dev/null || { say "python3 is needed to read callgrind's output"; exit 2; }

if [[ ! -f $build/CMakeCache.txt ]]; then
  say "configuring $build (release preset)"
  # The log sits beside the build folder, whose parent a fresh clone does not have yet.
  mkdir -p "$(dirname -- "$build")"
  cmake --preset release -B "$build" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
fi
say "building the start-up benchmark's application and the stand-in backend in $build"
cmake --build "$build" --target startup_loopback_app startup_loopback_host quillon-backend >"$build.order-build.log" 2>&1 ||
  { tail -30 "$build.order-build.log"; exit 1; }
port=$(sed -n 's/^QUILLON_BENCH_BACKEND_PORT:STRING=//p' "$build/CMakeCache.txt")
[[ $port =~ ^[0-9]+$ ]] || { say "no QUILLON_BENCH_BACKEND_PORT in $build/CMakeCache.txt"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/quillon-order-XXXXXX")
chmod 700 "$work"
source tools/scripts/background.sh
cleanup() {
  stop_background_jobs
  rm -rf "$work"
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
  command -v Xvfb >/dev/null || { say "Xvfb is needed (or set DISPLAY)"; exit 2; }
  export DISPLAY=${QUILLON_ORDER_DISPLAY:-:96}
  start_virtual_display "$DISPLAY" || { say "the virtual display $DISPLAY did not start"; exit 1; }
fi
start_stand_in_backend "$build/bin/quillon-backend" "$port" "$work/backend.log" ||
  { say "the stand-in backend did not start:"; cat "$work/backend.log" >&2; exit 1; }

say "running the application under callgrind for $seconds s"
mkdir -p "$work/home"
# Mangled names (the linker script names sections by them); the variable of a desktop's session
# bus is left out, as in the benchmark's figures without one.
env -u DBUS_SESSION_BUS_ADDRESS HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" XDG_CACHE_HOME="$work/home/cache" XDG_RUNTIME_DIR="$work/home" \
  QT_QPA_PLATFORM=xcb \
  valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
  --callgrind-out-file="$work/callgrind.%p" "$build/benchmarks/startup/loopback-app/QuillonAI" \
  >"$work/valgrind.log" 2>&1 &
app=$!
sleep "$seconds"
# callgrind writes its files when the program ends on the signal.
kill -TERM "$app" 2>/dev/null || true
wait "$app" 2>/dev/null || true

python3 - "$out" "$build/benchmarks/startup/loopback-app/data/app.so" "$work"/callgrind.* <<'PY'
import re, subprocess, sys

out, library, profiles = sys.argv[1], sys.argv[2], sys.argv[3:]
# The library's own functions. Callgrind names the object of the functions placed by an earlier
# list "???" (it looks for code in the section called .text), so those are told by their names.
own = set()
for line in subprocess.run(["nm", "--defined-only", library], capture_output=True, text=True, check=True).stdout.splitlines():
    parts = line.split()
    if len(parts) == 3 and parts[1] in "tTwWiu":
        own.add(parts[2])
ran = set()
for path in profiles:
    obj = None
    fn = None
    after_call = False
    for line in open(path, errors="replace"):
        if line.startswith("ob="):
            obj = line[3:].strip()
        elif line.startswith("fn="):
            name = re.sub(r"'\d+$", "", line[3:].strip())
            fn = name if obj and (obj.endswith("/app.so") or obj == "???") and name in own else None
        elif line.startswith("calls="):
            # The cost line after a call is the callee's, not this function's.
            after_call = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            if not after_call and fn:
                ran.add(fn)
            after_call = False
# callgrind marks the levels of a recursion with 'N (taken off above).
names = sorted(ran)
if not names:
    sys.exit("order-startup-code: callgrind saw no function of app.so run")

def sections(name):
    # A function's section is named after it; GCC emits the complete-object constructor and
    # destructor (C1, D1) as aliases of the base-object ones (C2, D2), in the latter's section.
    # A cold part (.cold) lives in the unlikely section of its function.
    if name.endswith(".cold"):
        return [".text.unlikely." + name[:-5]]
    found = [name]
    alias = re.sub(r"(?<=[0-9A-Za-z_])([CD])1(?=[EI])", r"\g<1>2", name, count=1)
    if alias != name:
        found.append(alias)
    return [f"{prefix}{n}" for n in found for prefix in (".text.", ".text.startup.", ".text.hot.", ".text.unlikely.")]

with open(out, "w") as f:
    f.write("/* The functions of the application library that run from its start to the idle orb\n"
            "   (written by tools/scripts/order-startup-code.sh; do not edit by hand). Linux release\n"
            "   builds place them together ahead of the rest of the library's code. */\n"
            "SECTIONS\n{\n  .text.startup_order :\n  {\n")
    for name in names:
        f.write("    *(" + " ".join(sections(name)) + ")\n")
    f.write("  }\n}\nINSERT BEFORE .text;\n")
print(f"order-startup-code: {len(names)} functions written to {out}", file=sys.stderr)
PY
