#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick optimised and prints the benchmark figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target tarnwick_bench
build-bench/tests/bench/tarnwick_bench --benchmark_min_time=2
