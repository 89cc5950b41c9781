# Sourced by the scripts that start helpers in the background (a virtual display, the stand-in
# backend): each helper's process id goes into `pids`, and stop_background_jobs, called from the
# script's exit trap, ends them all and waits for them, in that order.
pids=()

stop_background_jobs() {
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

# Starts Xvfb on display $1 (1920 x 1080) and waits up to five seconds for it to answer; fails
# when it does not.
start_virtual_display() {
  Xvfb "$1" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  local _
  for _ in $(seq 1 50); do
    xdpyinfo -display "$1" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  xdpyinfo -display "$1" >/dev/null 2>&1
}

# Starts the stand-in backend (program $1) on 127.0.0.1:$2 with its output in file $3 and waits
# up to ten seconds for it to say "listening on". It goes first in `pids`, so it ends before the
# helpers that talk to it. Fails with 1 when it ended without listening (its port taken, most
# often), with 2 when it did not say so in time.
start_stand_in_backend() {
  "$1" --port "$2" --host 127.0.0.1 >"$3" 2>&1 &
  local backend=$!
  pids=("$backend" "${pids[@]}")
  local _
  for _ in $(seq 1 100); do
    grep -q '^listening on ' "$3" && return 0
    kill -0 "$backend" 2>/dev/null || return 1
    sleep 0.1
  done
  grep -q '^listening on ' "$3" || return 2
}
