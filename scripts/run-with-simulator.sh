#!/usr/bin/env bash
# Starts the simulated instrument on a loopback port and runs the tool
# against it through a virtual adapter.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
log=$(mktemp)
"$bin/tmv480z-sim" --port 0 >"$log" 2>&1 &
sim=$!
trap 'kill $sim 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  grep -q '^KORVANITE_VIRTUAL_ADAPTERS=' "$log" && break
  sleep 0.1
done
export "$(grep -m1 '^KORVANITE_VIRTUAL_ADAPTERS=' "$log")"
echo "Simulated TMV-480Z at $KORVANITE_VIRTUAL_ADAPTERS"
"$bin/Korvanite" "$@"
"$bin/korvanite-cli" identify
