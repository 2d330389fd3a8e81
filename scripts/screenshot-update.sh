#!/usr/bin/env bash
# Takes docs/update-running.png, docs/update-done.png and docs/update-failed.png:
# the window on a virtual screen (Xvfb) updating the simulated TMV-480Z, with
# its progress bar, then its result and what was proven, then a run whose
# adapter was pulled. Needs xdotool besides what scripts/screenshot.sh needs.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
if [ -z "${KORVANITE_SCREENSHOT_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x900x24" env KORVANITE_SCREENSHOT_DISPLAY=1 "$0" "$@"
fi

unset QT_QPA_PLATFORM # the real X screen, not an off-screen one
work=$(mktemp -d)
cleanup() {
  kill "${tool:-}" "${sim:-}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

start_sim() {
  "$bin/tmv480z-sim" --port "$1" --pic EP512 --executive --timing --fw-version G01.04 >"$work/sim.log" 2>&1 &
  sim=$!
  for _ in $(seq 50); do
    grep -qs '^KORVANITE_VIRTUAL_ADAPTERS=' "$work/sim.log" && break
    sleep 0.1
  done
}
grab() {
  local geometry
  geometry=$(xwininfo -name "Quorvadent Flash Tool")
  value() { sed -n "s/^ *$1: *\([0-9-]*\).*/\1/p" <<<"$geometry"; }
  "$bin/korvanite_screengrab" "$1" "$(value 'Absolute upper-left X')" "$(value 'Absolute upper-left Y')" \
    "$(value Width)" "$(value Height)"
  echo "saved $1"
}
# The update button, at the right of the window below the identity.
press_update() {
  local id
  id=$(xdotool search --name "Quorvadent Flash Tool" | head -n1)
  xdotool mousemove --window "$id" 565 318 click 1
}
log_has() { tr -d '\000' <"$work/Temp/_protocol_.log" | grep -q "$1"; }
wait_log() {
  for _ in $(seq "${2:-600}"); do
    log_has "$1" && return 0
    sleep 0.1
  done
  echo "never logged: $1" >&2
  return 1
}

start_sim 47811
export "$(grep -m1 '^KORVANITE_VIRTUAL_ADAPTERS=' "$work/sim.log")"
cp "$bin/Korvanite" "$work/"
"$work/Korvanite" >"$work/tool.log" 2>&1 &
tool=$!
wait_log 'current version=<\|SER=<\|serial=' 150 || true
sleep 4
press_update
wait_log 'flushyStartMsg=' 300
sleep 1
grab docs/update-running.png
wait_log 'duration:' 1200
sleep 1
grab docs/update-done.png

# OK, then a second run whose adapter goes away in the middle of its rows.
press_update
sleep 3
press_update
wait_log 'flushyStartMsg=<.*>' 300
sleep 3
kill -9 "$sim"
wait "$sim" 2>/dev/null || true
wait_log 'RESULT ERROR' 600
sleep 1
grab docs/update-failed.png
