#!/usr/bin/env bash
# Sourced before the Wine host tests: gives them a private PulseAudio server with one output
# device (a null sink, the default sink) that always plays a 440 Hz tone, and its monitor as the
# default capture device, and points Wine's PulseAudio driver at it.
# The tone plays into the sink rather than coming from module-sine-source: that source hands
# Wine about a second of audio in one burst every two seconds, the sink's monitor a steady stream.
# Idempotent: a server that already answers on the socket is reused, missing devices are loaded.
# Works as root: the daemon runs in per-user mode (--system=false) with its runtime, state and
# socket in build/pulse-test, so it needs neither a login session nor D-Bus.
_pulse_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
_pulse_dir=${QUILLON_PULSE_DIR:-$(cd "$_pulse_here/../.." && pwd)/build/pulse-test}
mkdir -p "$_pulse_dir/state"
chmod 700 "$_pulse_dir"

export PULSE_RUNTIME_PATH="$_pulse_dir"
export PULSE_STATE_PATH="$_pulse_dir/state"
export PULSE_SERVER="unix:$_pulse_dir/native"
# No cookie: the socket accepts anonymous clients, and it lives in a directory only we can enter.
export PULSE_COOKIE="$_pulse_dir/cookie"
: >>"$PULSE_COOKIE"

_pulse_up() { pactl info >/dev/null 2>&1; }

if ! _pulse_up; then
  rm -f "$_pulse_dir/native" "$_pulse_dir/pid"
  pulseaudio --daemonize=yes --system=false --exit-idle-time=-1 --disallow-exit=no \
    --use-pid-file=yes -n --log-target="file:$_pulse_dir/pulseaudio.log" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$_pulse_dir/native" \
    >/dev/null 2>&1 || true
  for _ in $(seq 1 50); do
    _pulse_up && break
    sleep 0.1
  done
fi

if _pulse_up; then
  # Read whole lists before matching: test.sh sources this under pipefail, where `pactl | grep -q`
  # can fail on SIGPIPE and load a second copy.
  _pulse_modules=$(pactl list short modules 2>/dev/null || true)
  _pulse_inputs=$(pactl list sink-inputs 2>/dev/null || true)
  if [[ $_pulse_modules != *"sink_name=quillon_null"* ]]; then
    pactl load-module module-null-sink sink_name=quillon_null >/dev/null || true
  fi
  if ! grep -qP '\tmodule-sine\t.*sink=quillon_null' <<<"$_pulse_modules"; then
    pactl load-module module-sine sink=quillon_null frequency=440 >/dev/null || true
  fi
  # With nothing asking for less, the null sink renders in two-second blocks and its monitor
  # starts a second late; a silent stream that asks for 10 ms keeps the whole chain prompt. It
  # ends with the server.
  if [[ $_pulse_inputs != *'application.name = "quillon-latency"'* ]]; then
    pacat --playback --device=quillon_null --format=s16le --rate=16000 --channels=1 --latency-msec=10 \
      --client-name=quillon-latency --raw </dev/zero >/dev/null 2>&1 &
    echo $! >"$_pulse_dir/latency.pid"
    disown $! 2>/dev/null || true
  fi
  pactl set-default-sink quillon_null || true
  pactl set-default-source quillon_null.monitor || true
else
  echo "pulse-test-env: PulseAudio did not start; see $_pulse_dir/pulseaudio.log" >&2
fi

# Wine picks its first working audio driver; name PulseAudio so it never settles for another.
if [[ -n "${WINEPREFIX:-}" && -f "$WINEPREFIX/user.reg" ]] && ! grep -q '"Audio"="pulse"' "$WINEPREFIX/user.reg"; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >/dev/null 2>&1 || true
  wineserver -w || true
fi
unset _pulse_here _pulse_dir _pulse_modules _pulse_inputs
unset -f _pulse_up
