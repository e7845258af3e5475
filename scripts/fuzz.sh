#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time over a copy of its seed
# corpus. Usage: scripts/fuzz.sh [seconds per target, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTARNWICK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
targets=(field_reader numbers bundle_read offset_reader image_load)
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  cp -r tests/fuzz/corpus/$target/. "$work/$target/" 2>/dev/null || true
  echo "fuzzing $target for ${seconds}s"
  build-fuzz/tests/fuzz/${target}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=0 "$work/$target" 2>"$work/$target.log" || { tail -50 "$work/$target.log"; exit 1; }
done
echo "fuzzing: ${#targets[@]} passed, 0 failed"
