#!/usr/bin/env bash
# Runs Quillon AI against the stand-in backend on this machine:
#   installs what is missing, builds the `run` configuration (the backend address compiled in),
#   starts the stand-in backend on loopback, runs the application, and stops the backend when the
#   application ends, saying what it does at each step and when the window is on the screen.
#   Without a display (DISPLAY unset) the application runs on a virtual one (Xvfb), which has no
#   tray: end it there with Ctrl+C. The script prints how to take a screenshot of the screen.
#
#   QUILLON_BACKEND_PORT   the backend's port (default 8765)
#   QUILLON_RUN_DISPLAY    the virtual display to use when DISPLAY is unset (default :99)
#   QUILLON_RUN_JOBS       build jobs (default: half the processors, so the machine stays usable)
# Arguments are passed on to the application.
set -euo pipefail
cd "$(dirname "$0")/../.."

port=${QUILLON_BACKEND_PORT:-8765}
build=build/run
jobs=${QUILLON_RUN_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
if ! [[ $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "run: QUILLON_BACKEND_PORT must be a port number, not '$port'" >&2
  exit 2
fi
if ! [[ $jobs =~ ^[0-9]+$ ]] || ((jobs < 1)); then
  echo "run: QUILLON_RUN_JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi

say() { echo "run: $*"; }

say "checking the packages the build needs (installs what is missing)"
bash tools/scripts/install-deps.sh
mkdir -p build
say "configuring $build (backend http://127.0.0.1:$port); log in $build.configure.log"
cmake --preset dev -B "$build" -DAPI_BASE_URL="http://127.0.0.1:$port" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
say "building the application and the stand-in backend with $jobs jobs (a first build takes a few minutes)"
cmake --build "$build" -j "$jobs" --target QuillonAI app quillon-backend

source tools/scripts/background.sh
backend_log=$(mktemp)
runtime_dir=""
control_dir=""
cleanup() {
  stop_background_jobs
  rm -f "$backend_log"
  [[ -n "$runtime_dir" ]] && rm -rf "$runtime_dir"
  [[ -n "$control_dir" ]] && rm -rf "$control_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Qt wants a private runtime folder; without one it warns on every start.
if [[ -z "${XDG_RUNTIME_DIR:-}" || ! -d "${XDG_RUNTIME_DIR:-}" ]]; then
  runtime_dir=$(mktemp -d "${TMPDIR:-/tmp}/quillon-run-XXXXXX")
  chmod 700 "$runtime_dir"
  export XDG_RUNTIME_DIR=$runtime_dir
fi

virtual=false
if [[ -z "${DISPLAY:-}" ]]; then
  virtual=true
  export DISPLAY=${QUILLON_RUN_DISPLAY:-:99}
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    say "no DISPLAY: starting a virtual display $DISPLAY (Xvfb, 1920x1080)"
    start_virtual_display "$DISPLAY" || { echo "run: the virtual display $DISPLAY did not start" >&2; exit 1; }
  else
    say "no DISPLAY: using the virtual display $DISPLAY that is already running"
  fi
fi

# The backend says "listening on 127.0.0.1:<port>" once it serves; wait for that line.
say "starting the stand-in backend on 127.0.0.1:$port"
started=0
start_stand_in_backend "$build/bin/quillon-backend" "$port" "$backend_log" || started=$?
if ((started == 1)); then
  cat "$backend_log" >&2
  echo "run: the stand-in backend did not start (is port $port in use? set QUILLON_BACKEND_PORT)" >&2
  exit 1
elif ((started)); then
  echo "run: the stand-in backend did not answer" >&2
  exit 1
fi
say "stand-in backend $(head -1 "$backend_log")"

# The application's control line (its test hooks) is a pipe in a private folder: it says when the
# window is on the screen, and takes a screenshot or ends the application on request, which the
# virtual display, without a tray or a screen to look at, needs.
control_dir=$(mktemp -d "${TMPDIR:-/tmp}/quillon-control-XXXXXX")
chmod 700 "$control_dir"
control="$control_dir/control"
mkfifo -m 600 "$control"
sleep infinity >"$control" &
pids+=($!)
# What the application prints passes through; its control line's reports become plain words.
narrate() {
  local shown=false line
  while IFS= read -r line; do
    case $line in
    "quillon-test: shown "*)
      $shown && continue
      shown=true
      say "the window is up: the orb sits at the right edge of the screen, halfway down; tap it to open the panel"
      say "screenshot: echo 'snapshot /tmp/quillon.png' > $control"
      if $virtual; then
        say "the virtual display has no tray: end with Ctrl+C here, or: echo 'tray exit' > $control"
      fi
      ;;
    "quillon-test: snapshot-failed "*) say "no screenshot: ${line#quillon-test: snapshot-failed }" ;;
    "quillon-test: snapshot "*) say "screenshot written: ${line#quillon-test: snapshot }" ;;
    "quillon-test: "*) ;;
    *) printf '%s\n' "$line" ;;
    esac
  done
}

say "starting Quillon AI on $DISPLAY"
export QUILLON_TEST_HOOKS=1
status=0
"$build/bin/QuillonAI" "$@" <"$control" | narrate || status=$?
say "Quillon AI ended (exit code $status)"
exit "$status"
