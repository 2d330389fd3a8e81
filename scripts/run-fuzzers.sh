#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a fixed time from its seed
# corpus (copied, so the repository's seeds stay as they are). Any crash,
# leak, time-out or sanitizer report ends the run with a failure.
#   scripts/run-fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/bin/fuzz_*; do targets+=("$(basename "$exe" | sed 's/^fuzz_//')"); done
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "${targets[@]}"; do
  mkdir -p "$work/$name"
  cp -r "fuzz/corpus/$name/." "$work/$name/"
  echo "fuzz_$name: ${seconds} s"
  (cd "$work" && QT_QPA_PLATFORM=offscreen "$OLDPWD/$build/bin/fuzz_$name" -max_total_time="$seconds" \
    -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$work/$name" 2>"$work/$name.log") || {
    tail -n 60 "$work/$name.log"
    echo "fuzz_$name found a fault; the reproducer is printed above" >&2
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$work/$name.log" || true
done
