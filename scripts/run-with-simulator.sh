#!/usr/bin/env bash
# Starts the simulated TMV-480Z (with a PIC24 behind the adapter's CBUS pins)
# on a loopback port, probes its chip in circuit, then runs the tool, which
# finds the simulated adapter by itself.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
log=$(mktemp)
"$bin/tmv480z-sim" --port 0 --pic EP512 --executive --fw-version G01.04 >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  grep -q '^KORVANITE_VIRTUAL_ADAPTERS=' "$log" && break
  sleep 0.1
done
endpoint=$(grep -m1 '^KORVANITE_VIRTUAL_ADAPTERS=' "$log") || { cat "$log"; exit 1; }
export "$endpoint"
echo "Simulated TMV-480Z behind the virtual adapter $KORVANITE_VIRTUAL_ADAPTERS"
"$bin/korvanite-cli" identify
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  "$bin/Korvanite" "$@"
else
  echo "No display here: the window runs for 10 s on a virtual screen (Xvfb), then ends"
  timeout 10 xvfb-run -a "$bin/Korvanite" "$@" || true
fi
