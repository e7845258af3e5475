#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick optimised and prints the benchmark figures: the
# editor's passes, files and memory, then the cores the program uses while it waits for an
# answer (in a private X server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target tarnwick_bench tarnwick_idle_bench
build-bench/tests/bench/tarnwick_bench --benchmark_min_time=2
build-bench/tests/bench/tarnwick_idle_bench
