#!/usr/bin/env bash
# Takes docs/screenshot.png: the window on a virtual screen (Xvfb), connected
# to the simulated TMV-480Z, once it shows the instrument's identity.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
out=${1:-docs/screenshot.png}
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
"$bin/tmv480z-sim" --port 0 --pic EP512 --executive --fw-version G01.04 >"$work/sim.log" 2>&1 &
sim=$!
for _ in $(seq 50); do
  grep -qs '^KORVANITE_VIRTUAL_ADAPTERS=' "$work/sim.log" && break
  sleep 0.1
done
export "$(grep -m1 '^KORVANITE_VIRTUAL_ADAPTERS=' "$work/sim.log")"

# A copy of the tool in a folder of its own, so its settings and log start
# fresh and the picture shows what a new user sees.
cp "$bin/Korvanite" "$work/"
"$work/Korvanite" >"$work/tool.log" 2>&1 &
tool=$!
log="$work/Temp/_protocol_.log"
for _ in $(seq 150); do
  # The log is UTF-16: drop the zero bytes to search it.
  [ -f "$log" ] && tr -d '\000' <"$log" | grep -q 'PortType=' && break
  sleep 0.1
done
sleep 4 # the identity and a few frames of the display mirror
geometry=$(xwininfo -name "Quorvadent Flash Tool")
value() { sed -n "s/^ *$1: *\([0-9-]*\).*/\1/p" <<<"$geometry"; }
mkdir -p "$(dirname "$out")"
"$bin/korvanite_screengrab" "$out" "$(value 'Absolute upper-left X')" "$(value 'Absolute upper-left Y')" \
  "$(value Width)" "$(value Height)"
echo "saved $out"
