#!/usr/bin/env bash
# Runs Quillon AI against the stand-in backend on this machine:
#   installs what is missing, builds the `run` configuration (the backend address compiled in),
#   starts the stand-in backend on loopback, runs the application, and stops the backend when the
#   application ends. Without a display (DISPLAY unset) the application runs on a virtual one.
#
#   QUILLON_BACKEND_PORT   the backend's port (default 8765)
#   QUILLON_RUN_DISPLAY    the virtual display to use when DISPLAY is unset (default :99)
# Arguments are passed on to the application.
set -euo pipefail
cd "$(dirname "$0")/../.."

port=${QUILLON_BACKEND_PORT:-8765}
build=build/run
if ! [[ $port =~ ^[0-9]+$ ]] || ((port < 1 || port > 65535)); then
  echo "run: QUILLON_BACKEND_PORT must be a port number, not '$port'" >&2
  exit 2
fi

bash tools/scripts/install-deps.sh
mkdir -p build
cmake --preset dev -B "$build" -DAPI_BASE_URL="http://127.0.0.1:$port" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$(nproc)" --target QuillonAI app quillon-backend

pids=()
backend_log=$(mktemp)
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -f "$backend_log"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

if [[ -z "${DISPLAY:-}" ]]; then
  export DISPLAY=${QUILLON_RUN_DISPLAY:-:99}
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 1 50); do
      xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && break
      sleep 0.1
    done
  fi
  echo "run: no DISPLAY; the application runs on the virtual display $DISPLAY"
fi

# The backend says "listening on 127.0.0.1:<port>" once it serves; wait for that line.
"$build/bin/quillon-backend" --port "$port" --host 127.0.0.1 >"$backend_log" 2>&1 &
backend=$!
pids=("$backend" "${pids[@]}")
for _ in $(seq 1 100); do
  grep -q '^listening on ' "$backend_log" && break
  if ! kill -0 "$backend" 2>/dev/null; then
    cat "$backend_log" >&2
    echo "run: the stand-in backend did not start (is port $port in use? set QUILLON_BACKEND_PORT)" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q '^listening on ' "$backend_log" || { echo "run: the stand-in backend did not answer" >&2; exit 1; }
echo "run: stand-in backend $(head -1 "$backend_log")"

status=0
"$build/bin/QuillonAI" "$@" || status=$?
exit "$status"
