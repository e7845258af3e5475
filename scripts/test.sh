#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and runs every test: the suite in a plain build,
# the suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the FreeGLUT host's
# thread protocol under ThreadSanitizer, and a short bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build_and_test() {
  local folder=$1
  shift
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$folder" -j"$(nproc)"
  ctest --test-dir "$folder" --output-on-failure -j"$(nproc)"
}

build_and_test build
build_and_test build-sanitize -DTARNWICK_SANITIZE=ON -DTARNWICK_BENCHMARKS=OFF

cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_THREAD_SANITIZE=ON \
  -DTARNWICK_BENCHMARKS=OFF >/dev/null
cmake --build build-tsan -j"$(nproc)" --target host_protocol_test
TSAN_OPTIONS=halt_on_error=1 timeout 120 build-tsan/tests/host_protocol_test

bash scripts/fuzz.sh 10
