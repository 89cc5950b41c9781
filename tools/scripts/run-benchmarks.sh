#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark program, then writes one table of
# the goals (our figure, the peer's where there is one, the ratio, the goal) followed by every
# benchmark's own figures, so anyone can repeat the comparison on their machine.
#
#   tools/scripts/run-benchmarks.sh [build-dir] [output.md]
#     build-dir   a release build folder (default build/release, configured with the preset)
#     output.md   where the table goes (default <build-dir>/benchmarks.md); it is printed too
#
#   QUILLON_BENCH_JOBS     build jobs (default: half the processors)
#   QUILLON_BENCH_TIMEOUT  seconds one benchmark program may run before it is stopped (default 600)
#   QUILLON_BENCH_DISPLAY  the virtual display for the start-up and idle-memory benchmarks when
#                          DISPLAY is unset (default :97)
# Ratios are wall time of one run beside the peer in the same run; limits are the UI thread's
# CPU time. A loaded machine makes every figure slower, ratios and CPU times less so.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/release}
out=${2:-$build/benchmarks.md}
jobs=${QUILLON_BENCH_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
if ! [[ $jobs =~ ^[0-9]+$ ]] || ((jobs < 1)); then
  echo "run-benchmarks: QUILLON_BENCH_JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi
command -v python3 >/dev/null || { echo "run-benchmarks: python3 is needed to write the table" >&2; exit 2; }

say() { echo "run-benchmarks: $*" >&2; }

if [[ ! -f $build/CMakeCache.txt ]]; then
  say "configuring $build (release preset)"
  # The log goes beside the build folder, whose parent a fresh clone does not have yet.
  mkdir -p "$(dirname -- "$build")"
  cmake --preset release -B "$build" >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
fi
# Only the benchmark programs (and what they depend on, the application for the start-up one):
# the tests are not needed for the figures.
mapfile -t targets < <(cmake --build "$build" --target help 2>/dev/null |
  sed -n 's/^\([A-Za-z0-9_]*_benchmarks\{0,1\}\):.*/\1/p' | sort -u)
((${#targets[@]})) || { say "no benchmark targets in $build"; exit 1; }
say "building ${#targets[@]} benchmark programs in $build with $jobs jobs"
# One benchmark that does not build must not cost the figures of all the others: the build goes
# on past a failure, says which programs failed, and the rest run.
build_failed=0
cmake --build "$build" -j "$jobs" --target "${targets[@]}" -- -k 0 >"$build.bench-build.log" 2>&1 || build_failed=1
if ((build_failed)); then
  say "some benchmarks did not build (full log: $build.bench-build.log):"
  grep -E '^FAILED: |error:' "$build.bench-build.log" | head -20 >&2
fi

results=$(mktemp -d "${TMPDIR:-/tmp}/quillon-bench-XXXXXX")
source tools/scripts/background.sh
cleanup() {
  stop_background_jobs
  rm -rf "$results"
}
trap cleanup EXIT

# The start-up benchmark watches a display for the first mapped window: a private Xvfb unless
# one is given, so no other client maps windows meanwhile.
if [[ -z ${DISPLAY:-} ]]; then
  command -v Xvfb >/dev/null || { say "Xvfb is needed for the start-up benchmark (or set DISPLAY)"; exit 2; }
  export DISPLAY=${QUILLON_BENCH_DISPLAY:-:97}
  start_virtual_display "$DISPLAY" || { say "the virtual display $DISPLAY did not start"; exit 1; }
fi

mapfile -t programs < <(find "$build/benchmarks" -type f \( -name '*_benchmark' -o -name '*_benchmarks' \) \
  -perm -u+x | sort)
((${#programs[@]})) || { say "no benchmark programs in $build/benchmarks"; exit 1; }
# A benchmark that hangs must not hold up the table: each program gets a time limit.
limit=${QUILLON_BENCH_TIMEOUT:-600}
if ! [[ $limit =~ ^[0-9]+$ ]] || ((limit < 1)); then
  echo "run-benchmarks: QUILLON_BENCH_TIMEOUT must be a positive number of seconds, not '$limit'" >&2
  exit 2
fi
run_failed=0
for program in "${programs[@]}"; do
  name=$(basename "$program")
  say "running $name"
  # Widget benchmarks draw offscreen. The start-up one needs the display; the idle-memory one
  # runs on it too, so its window's memory is held as the real program's is (shared with the
  # display server) and its figures match the start-up one's.
  platform=offscreen
  [[ $name == startup_benchmarks || $name == idle_panel_benchmark ]] && platform=xcb
  if ! QT_QPA_PLATFORM=$platform timeout --kill-after=10 "$limit" "$program" --benchmark_format=json --benchmark_out="$results/$name.json" \
      --benchmark_out_format=json >"$results/$name.log" 2>&1; then
    say "$name failed or ran past ${limit} s; its last lines:"
    tail -20 "$results/$name.log" >&2
    run_failed=1
  fi
done

python3 - "$results" >"$out" <<'PY'
import glob, json, os, sys

# A run's name carries its options ("/real_time", "/iterations:1/repeats:10/manual_time",
# "/min_warmup_time:0.5"); the table looks runs up by the benchmark and its arguments alone.
OPTIONS = ("real_time", "manual_time", "process_time", "iterations:", "repeats:", "min_time:",
           "min_warmup_time:", "threads:")

def plain_name(name):
    return "/".join(p for p in name.split("/") if not p.startswith(OPTIONS))

runs = {}
for path in sorted(glob.glob(os.path.join(sys.argv[1], "*.json"))):
    try:
        data = json.load(open(path))
    except ValueError:
        continue
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        name = b["run_name"] if b.get("run_type") == "aggregate" else b["name"]
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        runs[plain_name(name)] = b

def ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["real_time"] * scale

# The goals with a limit are costs on the UI thread: its CPU time, which a busy machine changes
# far less than the wall time.
def cpu_ms(b):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return b["cpu_time"] * scale

def mbps(b):
    return b.get("bytes_per_second", 0) / 1e6

def find(prefix):
    return [(n, b) for n, b in runs.items() if n.startswith(prefix)]

rows = []
def ratio_row(what, ours, peer, value, unit, goal, higher_is_better):
    if ours not in runs or peer not in runs:
        rows.append((what, "not measured", "", "", goal, ""))
        return
    a, b = value(runs[ours]), value(runs[peer])
    r = a / b if b else float("nan")
    limit = float(goal.split()[-1])
    met = r >= limit if higher_is_better else r <= limit
    rows.append((what, f"{a:.1f} {unit}", f"{b:.1f} {unit}", f"{r:.2f}", goal, "met" if met else "NOT MET"))

# Two counters of one run set against each other (ours and the peer's figure measured by it).
def counter_ratio_row(what, name, ours_key, peer_key, unit, goal):
    b = runs.get(name)
    if b is None or ours_key not in b or not b.get(peer_key):
        rows.append((what, "not measured", "", "", goal, ""))
        return
    a, p = b[ours_key], b[peer_key]
    r = a / p
    rows.append((what, f"{a:.1f} {unit}", f"{p:.1f} {unit}", f"{r:.2f}", goal,
                 "met" if r <= float(goal.split()[-1]) else "NOT MET"))

def limit_row(what, name, value, unit, goal):
    if name not in runs:
        rows.append((what, "not measured", "", "", goal, ""))
        return
    a = value(runs[name])
    limit = float(goal.split()[-1])
    rows.append((what, f"{a:.2f} {unit}", "", "", f"{goal} {unit}", "met" if a <= limit else "NOT MET"))

ratio_row("Mark-up parse, blocks (UTF-8 in) vs md4c", "BM_QuillonBlocksFromUtf8", "BM_Md4c", mbps, "MB/s", ">= 1.3", True)
ratio_row("Mark-up parse, blocks and inline vs md4c", "BM_QuillonBlocksAndInlineFromUtf8", "BM_Md4c", mbps, "MB/s", ">= 1.0", True)
ratio_row("Start to first mapped window vs minimal Qt", "BM_QuillonFirstMap", "BM_MinimalQtFirstMap", ms, "ms", "<= 1.2", False)
ratio_row("Idle resident memory vs minimal Qt", "BM_QuillonFirstMap", "BM_MinimalQtFirstMap",
          lambda b: b.get("rss_MiB", 0), "MiB", "<= 1.25", False)
# Nothing before the orb waits on the network: the same start with every backend request stalled.
ratio_row("Start to first mapped window, backend stalled, vs minimal Qt", "BM_QuillonFirstMapBackendStalled",
          "BM_MinimalQtFirstMap", ms, "ms", "<= 1.2", False)
# Both again on a private session bus, as a desktop session has one: with none (Xvfb alone) Qt's
# accessibility bridge has libdbus fork to look for one, before our first map and after the peer's.
ratio_row("Start to first mapped window on a session bus vs minimal Qt", "BM_QuillonFirstMapSessionBus",
          "BM_MinimalQtFirstMapSessionBus", ms, "ms", "<= 1.2", False)
# A start that never reached the stand-in backend measured something else: say so.
for name in ("BM_QuillonFirstMap", "BM_QuillonFirstMapBackendStalled", "BM_QuillonFirstMapSessionBus"):
    if name in runs and runs[name].get("backend_requests", 0) <= 0:
        rows.append((f"{name}: requests the stand-in backend received", "0", "", "", "> 0", "NOT MET"))
limit_row("Panel opened and closed 5 times, resident growth", "BM_IdleMemoryAcrossFivePanelOpenings",
          lambda b: b.get("growth_MiB", float("inf")), "MiB", "<= 1")
counter_ratio_row("Idle resident memory, application in process, vs minimal Qt", "BM_IdleMemoryAcrossFivePanelOpenings",
                  "idle_MiB", "peer_MiB", "MiB", "<= 1.25")
limit_row("Theme fade, worst frame of a change as shown, 300 controls (CPU)", "BM_ThemeCrossFadeFrames300Controls",
          lambda b: b.get("worst_frame_cpu_ms", float("inf")), "ms", "<= 8")
limit_row("Theme fade, worst frame of a change as shown, 300 controls (wall)", "BM_ThemeCrossFadeFrames300Controls",
          lambda b: b.get("worst_frame_ms", float("inf")), "ms", "<= 8")
limit_row("Theme fade frame with the colours stepped through the views, 300 controls (CPU)",
          "BM_ThemeFadeFrame300Controls", cpu_ms, "ms", "<= 8")
for name, _ in sorted(find("OrbFrame56AtRatio2")):
    limit_row(f"Orb frame {runs[name].get('label', name)} (CPU)", name, cpu_ms, "ms", "<= 1")
limit_row("100,000 unbroken characters laid out (CPU)", "BM_UnbrokenRunLayout", cpu_ms, "ms", "<= 100")

print("# Benchmarks\n")
print("| Goal | Ours | Peer | Ratio | Goal | |")
print("|---|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
print("\n## Every benchmark\n")
print("| Benchmark | Wall ms | CPU ms | MB/s | Counters |")
print("|---|---|---|---|---|")
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
        "cpu_time", "time_unit", "bytes_per_second", "family_index", "per_family_instance_index", "aggregate_name",
        "aggregate_unit", "label", "error_occurred", "error_message"}
for name, b in sorted(runs.items()):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    counters = ", ".join(f"{k}={v:g}" for k, v in b.items() if k not in skip and isinstance(v, (int, float)))
    label = f" ({b['label']})" if b.get("label") else ""
    speed = f"{mbps(b):.1f}" if b.get("bytes_per_second") else ""
    print(f"| {name}{label} | {b['real_time'] * scale:.3f} | {b['cpu_time'] * scale:.3f} | {speed} | {counters} |")
PY
cat "$out"
say "table written to $out"
if ((build_failed || run_failed)); then
  say "incomplete: some benchmarks did not build or did not run (see above)"
  exit 1
fi
