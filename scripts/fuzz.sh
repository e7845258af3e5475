#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time over a copy of its seed
# corpus; a crash is kept in build-fuzz/artifacts/<target>/. Fails when a seed corpus is missing
# or any target fails. Usage: scripts/fuzz.sh [seconds per target, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
targets=(field_reader numbers bundle_read offset_reader image_load)
for target in "${targets[@]}"; do
  if [ -z "$(ls -A "tests/fuzz/corpus/$target" 2>/dev/null)" ]; then
    echo "fuzzing: no seed corpus in tests/fuzz/corpus/$target" >&2
    exit 1
  fi
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTARNWICK_FUZZ=ON -DTARNWICK_BENCHMARKS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0
for target in "${targets[@]}"; do
  artifacts="build-fuzz/artifacts/$target/"
  mkdir -p "$work/$target" "$artifacts"
  cp -r "tests/fuzz/corpus/$target/." "$work/$target/"
  echo "fuzzing $target for ${seconds}s"
  if build-fuzz/tests/fuzz/${target}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -print_final_stats=0 -artifact_prefix="$artifacts" "$work/$target" 2>"$work/$target.log"; then
    passed=$((passed + 1))
  else
    tail -50 "$work/$target.log"
    echo "fuzzing $target failed; its input is in $artifacts"
    failed=$((failed + 1))
  fi
done
echo "fuzzing: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
