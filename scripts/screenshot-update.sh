#!/usr/bin/env bash
# Takes the job pictures in docs/: an update running (stage, percent, time
# left), its result in English and in German, a compare, an export, and a run
# whose adapter was pulled, in the memo and then with the display area's
# hint. The window runs on a virtual screen (Xvfb) against the simulated
# TMV-480Z. Needs xdotool besides what scripts/screenshot.sh needs.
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
  "$bin/tmv480z-sim" --port 0 --pic EP512 --executive --timing --fw-version G01.04 >"$work/sim.log" 2>&1 &
  sim=$!
  for _ in $(seq 50); do
    grep -qs '^KORVANITE_VIRTUAL_ADAPTERS=' "$work/sim.log" && break
    sleep 0.1
  done
  export "$(grep -m1 '^KORVANITE_VIRTUAL_ADAPTERS=' "$work/sim.log")"
}
# A copy of the tool in a folder of its own: its settings and log start
# fresh, the language comes from the locale given.
start_tool() {
  rm -rf "$work/tool" && mkdir "$work/tool"
  cp "$bin/Korvanite" "$work/tool/"
  LC_ALL=$1 LANG=$1 "$work/tool/Korvanite" >"$work/tool.log" 2>&1 &
  tool=$!
  wait_log 'current version=<\|SER=<\|serial=' 150 || true
  sleep 4 # the identity and a few frames of the display mirror
}
window() { xdotool search --name "Quorvadent Flash Tool" | head -n1; }
grab() {
  local geometry
  geometry=$(xwininfo -name "Quorvadent Flash Tool")
  value() { sed -n "s/^ *$1: *\([0-9-]*\).*/\1/p" <<<"$geometry"; }
  "$bin/korvanite_screengrab" "$1" "$(value 'Absolute upper-left X')" "$(value 'Absolute upper-left Y')" \
    "$(value Width)" "$(value Height)"
  echo "saved $1"
}
# The update button and the OK that takes its place, below the identity.
press_button() { xdotool mousemove --window "$(window)" 565 318 click 1; }
# Firmware > Compare: the menu's title, then its entry.
press_compare() {
  xdotool mousemove --window "$(window)" 186 8 click 1
  sleep 0.5
  xdotool mousemove --window "$(window)" 210 31 click 1
}
log_count() { tr -d '\000' <"$work/tool/Temp/_protocol_.log" | grep -c "$1" || true; }
wait_log() {
  for _ in $(seq "${2:-600}"); do
    [ -f "$work/tool/Temp/_protocol_.log" ] && [ "$(log_count "$1")" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  echo "never logged: $1" >&2
  return 1
}

start_sim
start_tool C.UTF-8
press_button
wait_log 'flushyStartMsg=' 300
sleep 3
grab docs/update-running.png
wait_log 'duration:' 1200
sleep 1
grab docs/update-done.png
press_button
sleep 4

press_compare
wait_log 'duration:' 600 2
sleep 1
grab docs/compare.png
press_button
sleep 2

xdotool key --window "$(window)" ctrl+e
wait_log 'duration:' 600 3
sleep 1
grab docs/export.png
press_button
sleep 4

# A run whose adapter goes away in the middle of its rows.
press_button
wait_log 'flushyStartMsg=<.*>' 300
sleep 3
kill -9 "$sim"
wait "$sim" 2>/dev/null || true
wait_log 'RESULT ERROR' 600
sleep 1
grab docs/update-failed.png
press_button
sleep 1
grab docs/update-failed-hint.png

# The same result in German.
kill "$tool"
wait "$tool" 2>/dev/null || true
start_sim
start_tool de_DE.UTF-8
press_button
wait_log 'duration:' 1200
sleep 1
grab docs/update-done-de.png
