#!/usr/bin/env bash
# Builds the release configuration and runs every benchmark program several times, then writes
# one table of the goals (our figure, the peer's where there is one, the ratio, the goal, the
# load the machine ran under) followed by every benchmark's own figures, so anyone can repeat
# the comparison on their machine.
#
#   tools/scripts/run-benchmarks.sh [build-dir] [output.md]
#     build-dir   a release build folder (default build/release, configured with the preset)
#     output.md   where the table goes (default <build-dir>/benchmarks.md); it is printed too
#
#   QUILLON_BENCH_JOBS     build jobs (default: half the processors)
#   QUILLON_BENCH_RUNS     runs of every program (default 5, at least 5 for a table of record)
#   QUILLON_BENCH_ONLY     an extended regular expression: only the programs whose name matches
#   QUILLON_BENCH_TIMEOUT  seconds one run of a benchmark program may take before it is stopped
#                          (default 600)
#   QUILLON_BENCH_DISPLAY  the virtual display for the start-up and idle-memory benchmarks when
#                          DISPLAY is unset (default :97)
# The runs go round the programs in turns (every program once, then every program again), so
# each of our figures is taken beside its peer's (the peer is measured in the same program run)
# and a busy minute falls on one run of each rather than on all runs of one. Every figure is the
# median of the runs with their range; a ratio is worked out run by run and reported as the
# median of those, by the UI thread's CPU time (which decides the goal) beside the wall time. A
# loaded machine makes every figure slower, CPU times and ratios far less so.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/release}
out=${2:-$build/benchmarks.md}
# Every count the caller gives is checked before anything is built.
positive() {
  [[ $2 =~ ^[0-9]+$ ]] && (($2 >= 1)) && return 0
  echo "run-benchmarks: $1 must be a positive number, not '$2'" >&2
  exit 2
}
jobs=${QUILLON_BENCH_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
positive QUILLON_BENCH_JOBS "$jobs"
rounds=${QUILLON_BENCH_RUNS:-5}
positive QUILLON_BENCH_RUNS "$rounds"
# A benchmark that hangs must not hold up the table: each run of a program gets a time limit.
limit=${QUILLON_BENCH_TIMEOUT:-600}
positive QUILLON_BENCH_TIMEOUT "$limit"
only=${QUILLON_BENCH_ONLY:-}
# The lines of standard input (targets or program paths) whose last part QUILLON_BENCH_ONLY matches.
matching() {
  local line
  while read -r line; do
    [[ $(basename "$line") =~ $only ]] && echo "$line"
  done
  return 0
}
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
if [[ -n $only ]]; then
  mapfile -t targets < <(printf '%s\n' "${targets[@]}" | matching)
fi
((${#targets[@]})) || { say "no benchmark targets in $build${only:+ matching '$only'}"; exit 1; }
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
if [[ -n $only ]]; then
  mapfile -t programs < <(printf '%s\n' "${programs[@]}" | matching)
fi
((${#programs[@]})) || { say "no benchmark programs in $build/benchmarks${only:+ matching '$only'}"; exit 1; }

# The one-minute load average, as the kernel keeps it.
load() { cut -d' ' -f1 /proc/loadavg; }

run_failed=0
echo "$(load) $(nproc)" >"$results/machine.start"
for ((round = 1; round <= rounds; round++)); do
  for program in "${programs[@]}"; do
    name=$(basename "$program")
    say "run $round of $rounds: $name"
    # Widget benchmarks draw offscreen. The start-up one needs the display; the idle-memory one
    # runs on it too, so its window's memory is held as the real program's is (shared with the
    # display server) and its figures match the start-up one's.
    platform=offscreen
    [[ $name == startup_benchmarks || $name == idle_panel_benchmark ]] && platform=xcb
    before=$(load)
    if ! QT_QPA_PLATFORM=$platform timeout --kill-after=10 "$limit" "$program" --benchmark_format=json \
        --benchmark_out="$results/$name.$round.json" --benchmark_out_format=json >"$results/$name.$round.log" 2>&1; then
      say "$name failed or ran past ${limit} s; its last lines:"
      tail -20 "$results/$name.$round.log" >&2
      run_failed=1
    fi
    echo "$before $(load)" >"$results/$name.$round.load"
  done
done
echo "$(load)" >"$results/machine.end"

python3 - "$results" "$rounds" >"$out" <<'PY'
import glob, json, os, statistics, sys

results, rounds = sys.argv[1], int(sys.argv[2])

# A run's name carries its options ("/real_time", "/iterations:1/repeats:10/manual_time",
# "/min_warmup_time:0.5"); the table looks runs up by the benchmark and its arguments alone.
OPTIONS = ("real_time", "manual_time", "process_time", "iterations:", "repeats:", "min_time:",
           "min_warmup_time:", "threads:")

def plain_name(name):
    return "/".join(p for p in name.split("/") if not p.startswith(OPTIONS))

# Every benchmark's result of each run ("runs[name][round]"), and the load each program's runs
# started and ended under.
runs, program_of, loads = {}, {}, {}
for path in sorted(glob.glob(os.path.join(results, "*.*.json"))):
    program, round_ = os.path.basename(path).rsplit(".", 2)[:2]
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
        runs.setdefault(plain_name(name), {})[int(round_)] = b
        program_of[plain_name(name)] = program
for path in glob.glob(os.path.join(results, "*.*.load")):
    program, round_ = os.path.basename(path).rsplit(".", 2)[:2]
    start, end = (float(x) for x in open(path).read().split())
    loads.setdefault(program, {})[int(round_)] = (start, end)

def scale(b):
    return {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]

def wall_ms(b):
    return b["real_time"] * scale(b)

# The goals with a limit are costs on the UI thread: its CPU time, which a busy machine changes
# far less than the wall time.
def cpu_ms(b):
    return b["cpu_time"] * scale(b)

def counter(key):
    return lambda b: b.get(key)

def values(name, value):
    """The figure of every run of `name` that has it, by run."""
    return {r: v for r, b in runs.get(name, {}).items() if (v := value(b)) is not None}

def spread(vs, unit="", digits=1):
    """Median and range: "24.4 ms (23.9–25.1)"."""
    vs = sorted(vs)
    med = statistics.median(vs)
    text = f"{med:.{digits}f}{' ' + unit if unit else ''}"
    if len(vs) > 1:
        text += f" ({vs[0]:.{digits}f}–{vs[-1]:.{digits}f})"
    return med, text

def load_of(*names):
    """The load the programs of `names` ran under: at the start of their first run → at the end of
    their last, and the highest seen at a start or end of any of their runs."""
    samples = {}
    for n in names:
        for r, pair in loads.get(program_of.get(n, ""), {}).items():
            samples[r] = pair
    if not samples:
        return ""
    first, last = samples[min(samples)], samples[max(samples)]
    peak = max(max(p) for p in samples.values())
    return f"{first[0]:.1f} → {last[1]:.1f} (peak {peak:.1f})"

def judged(med, goal):
    sign, limit = goal.split()
    met = med >= float(limit) if sign == ">=" else med <= float(limit)
    return "met" if met else "NOT MET"

rows = []
def missing(what, goal):
    rows.append((what, "not measured", "", "", goal, "", ""))

# Ours beside a peer measured in the same program run: ours / peer run by run, by CPU time and by
# wall time. `cpu` and `wall` give a run's figure in `unit` (a cost, or a rate whose goal is a
# lower bound); the CPU ratio decides.
def ratio_row(what, ours, peer, cpu, wall, unit, goal):
    pairs = {}
    for kind, value in (("CPU", cpu), ("wall", wall)):
        a, b = values(ours, value), values(peer, value)
        both = sorted(set(a) & set(b))
        if both:
            pairs[kind] = ([a[r] for r in both], [b[r] for r in both],
                           [a[r] / b[r] if b[r] else float("nan") for r in both])
    if "CPU" not in pairs:
        missing(what, goal)
        return
    ours_text, peer_text, ratio_text = [], [], []
    for kind, (a, b, ratios) in pairs.items():
        ours_text.append(f"{spread(a, unit)[1]} {kind}")
        peer_text.append(f"{spread(b, unit)[1]} {kind}")
        ratio_text.append(f"{spread(ratios, digits=2)[1]} {kind}")
    med = statistics.median(pairs["CPU"][2])
    result = judged(med, goal)
    if "wall" in pairs:
        result += f" (wall: {judged(statistics.median(pairs['wall'][2]), goal)})"
    rows.append((what, "; ".join(ours_text), "; ".join(peer_text), "; ".join(ratio_text), goal, result,
                 load_of(ours, peer)))

# One figure of a run against another figure of the same run (ours and a peer it measured itself).
def counter_ratio_row(what, name, ours_key, peer_key, unit, goal):
    a, b = values(name, counter(ours_key)), values(name, counter(peer_key))
    both = sorted(r for r in set(a) & set(b) if b[r])
    if not both:
        missing(what, goal)
        return
    ratios = [a[r] / b[r] for r in both]
    med, ratio_text = spread(ratios, digits=2)
    rows.append((what, spread([a[r] for r in both], unit)[1], spread([b[r] for r in both], unit)[1], ratio_text,
                 goal, judged(med, goal), load_of(name)))

# A figure against a limit; with `wall` given, its wall-time figure beside the CPU one that decides.
def limit_row(what, name, value, unit, goal, wall=None):
    vs = values(name, value)
    if not vs:
        missing(what, f"{goal} {unit}")
        return
    med, text = spread(vs.values(), unit, 2)
    result = judged(med, goal)
    if wall and (ws := values(name, wall)):
        wmed, wtext = spread(ws.values(), unit, 2)
        text = f"{text} CPU; {wtext} wall"
        result += f" (wall: {judged(wmed, goal)})"
    rows.append((what, text, "", "", f"{goal} {unit}", result, load_of(name)))

def mbps_cpu(b):
    return b.get("bytes_per_second", 0) / 1e6 if b.get("bytes_per_second") else None

# Google Benchmark's rate counts by CPU time; the same bytes over the wall time.
def mbps_wall(b):
    rate = mbps_cpu(b)
    return rate * cpu_ms(b) / wall_ms(b) if rate and wall_ms(b) else None

ratio_row("Mark-up parse, blocks (UTF-8 in) vs md4c", "BM_QuillonBlocksFromUtf8", "BM_Md4c", mbps_cpu, mbps_wall,
          "MB/s", ">= 1.3")
ratio_row("Mark-up parse, blocks and inline vs md4c", "BM_QuillonBlocksAndInlineFromUtf8", "BM_Md4c", mbps_cpu,
          mbps_wall, "MB/s", ">= 1.0")
# The start's CPU time is every thread's until the first map.
start_cpu, start_wall = counter("cpu_to_map_ms"), wall_ms
ratio_row("Start to first mapped window vs minimal Qt", "BM_QuillonFirstMap", "BM_MinimalQtFirstMap", start_cpu,
          start_wall, "ms", "<= 1.2")
# Nothing before the orb waits on the network: the same start with every backend request stalled.
ratio_row("Start to first mapped window, backend stalled, vs minimal Qt", "BM_QuillonFirstMapBackendStalled",
          "BM_MinimalQtFirstMap", start_cpu, start_wall, "ms", "<= 1.2")
# Both again on a private session bus, as a desktop session has one: with none (Xvfb alone) Qt's
# accessibility bridge has libdbus fork to look for one, before our first map and after the peer's.
ratio_row("Start to first mapped window on a session bus vs minimal Qt", "BM_QuillonFirstMapSessionBus",
          "BM_MinimalQtFirstMapSessionBus", start_cpu, start_wall, "ms", "<= 1.2")
# A start that never reached the stand-in backend measured something else: say so.
for name in ("BM_QuillonFirstMap", "BM_QuillonFirstMapBackendStalled", "BM_QuillonFirstMapSessionBus"):
    if any(v <= 0 for v in values(name, counter("backend_requests")).values()):
        rows.append((f"{name}: requests the stand-in backend received", "0", "", "", "> 0", "NOT MET", ""))

def memory_ratio_row(what, ours, peer, goal):
    rss = counter("rss_MiB")
    a, b = values(ours, rss), values(peer, rss)
    both = sorted(r for r in set(a) & set(b) if b[r])
    if not both:
        missing(what, goal)
        return
    med, ratio_text = spread([a[r] / b[r] for r in both], digits=2)
    rows.append((what, spread([a[r] for r in both], "MiB")[1], spread([b[r] for r in both], "MiB")[1], ratio_text,
                 goal, judged(med, goal), load_of(ours, peer)))

memory_ratio_row("Idle resident memory vs minimal Qt", "BM_QuillonFirstMap", "BM_MinimalQtFirstMap", "<= 1.25")
# The window kept at the reserved panel size and the saved meetings asked for from the start are
# the product's; the second peer holds a window of that size and makes one network request.
memory_ratio_row("Idle resident memory vs minimal Qt with a reserved-size window and a request",
                 "BM_QuillonFirstMap", "BM_MinimalQtNetworkWindowFirstMap", "<= 1.1")
limit_row("Panel opened and closed 5 times, resident growth after the first", "BM_IdleMemoryAcrossFivePanelOpenings",
          counter("growth_after_first_MiB"), "MiB", "<= 1")
counter_ratio_row("Idle resident memory, application in process, vs minimal Qt", "BM_IdleMemoryAcrossFivePanelOpenings",
                  "idle_MiB", "peer_MiB", "MiB", "<= 1.25")
counter_ratio_row("Idle resident memory, application in process, vs minimal Qt with a reserved-size window and a request",
                  "BM_IdleMemoryAcrossFivePanelOpenings", "idle_MiB", "network_peer_MiB", "MiB", "<= 1.1")
limit_row("Theme fade, worst frame of a change as shown, 300 controls", "BM_ThemeCrossFadeFrames300Controls",
          counter("worst_frame_cpu_ms"), "ms", "<= 8", wall=counter("worst_frame_ms"))
limit_row("Theme fade frame with the colours stepped through the views, 300 controls",
          "BM_ThemeFadeFrame300Controls", cpu_ms, "ms", "<= 8", wall=wall_ms)
limit_row("Saved transcript of 5000 lines opened", "BM_OpenLongTranscript", cpu_ms, "ms", "<= 100", wall=wall_ms)
limit_row("Saved transcript of 5000 lines, worst scroll step", "BM_ScrollLongTranscript",
          counter("worst_step_cpu_ms"), "ms", "<= 16", wall=counter("worst_step_ms"))
limit_row("Saved transcript of 5000 lines, mean scroll step (wall)", "BM_ScrollLongTranscript", counter("step_ms"),
          "ms", "<= 8")
for size in ("3MB", "30MB"):
    name = f"BM_OpenLongResult{size}"
    limit_row(f"Result of {size[:-2]} MB opened, to the first paint", name, counter("first_paint_cpu_ms"), "ms",
              "<= 1000", wall=counter("first_paint_ms"))
    limit_row(f"Result of {size[:-2]} MB, worst wheel step", name, counter("worst_scroll_cpu_ms"), "ms", "<= 16",
              wall=counter("worst_scroll_ms"))
    limit_row(f"Result of {size[:-2]} MB, peak resident growth (× its UTF-8 size)", name, counter("peak_growth_x"),
              "×", "<= 10")
for name in sorted(n for n in runs if "OrbFrame56AtRatio2" in n):
    label = next(iter(runs[name].values())).get("label", name)
    limit_row(f"Orb frame {label}", name, cpu_ms, "ms", "<= 1", wall=wall_ms)
limit_row("100,000 unbroken characters laid out", "BM_UnbrokenRunLayout", cpu_ms, "ms", "<= 100", wall=wall_ms)

def read(path):
    try:
        return open(path).read().split()
    except OSError:
        return []

start, end = read(os.path.join(results, "machine.start")), read(os.path.join(results, "machine.end"))
print("# Benchmarks\n")
if start and end:
    print(f"{rounds} runs of every program, in turns, on {start[1]} processors; load average (1 min) "
          f"{start[0]} at the start, {end[0]} at the end. Figures are medians with the range of the runs "
          "in brackets; ratios are taken run by run.\n")
if rounds < 5:
    print(f"Fewer than five runs ({rounds}): not a table of record.\n")
print("| Goal | Ours | Peer | Ratio | Goal | | Load |")
print("|---|---|---|---|---|---|---|")
for r in rows:
    print("| " + " | ".join(r) + " |")
print("\n## Every benchmark\n")
print("| Benchmark | Runs | Wall ms | CPU ms | MB/s | Counters (medians) |")
print("|---|---|---|---|---|---|")
skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations", "real_time",
        "cpu_time", "time_unit", "bytes_per_second", "family_index", "per_family_instance_index", "aggregate_name",
        "aggregate_unit", "label", "error_occurred", "error_message"}
for name, by_round in sorted(runs.items()):
    bs = list(by_round.values())
    keys = [k for k, v in bs[0].items() if k not in skip and isinstance(v, (int, float))]
    counters = ", ".join(f"{k}={statistics.median(b[k] for b in bs if k in b):g}" for k in keys)
    label = f" ({bs[0]['label']})" if bs[0].get("label") else ""
    rates = [mbps_cpu(b) for b in bs if mbps_cpu(b)]
    speed = spread(rates)[1] if rates else ""
    print(f"| {name}{label} | {len(bs)} | {spread([wall_ms(b) for b in bs], digits=3)[1]} | "
          f"{spread([cpu_ms(b) for b in bs], digits=3)[1]} | {speed} | {counters} |")
PY
cat "$out"
say "table written to $out"
if ((build_failed || run_failed)); then
  say "incomplete: some benchmarks did not build or did not run (see above)"
  exit 1
fi
