#!/usr/bin/env bash
# Installs what is missing, builds Tarnwick and runs every test: the suite in a plain build,
# the suite again under AddressSanitizer and UndefinedBehaviorSanitizer, the FreeGLUT host's
# thread protocol under ThreadSanitizer, and a short bounded run of each fuzz target. Ends with
# a line on the tests skipped for a privilege or a kernel feature that this machine does not
# give, and how to run them too.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each test that skips for want of something writes a line "test<TAB>need" here.
TARNWICK_SKIP_LOG=$(mktemp)
export TARNWICK_SKIP_LOG

# The tests skipped, counted once however many builds skipped them, with their needs.
summarise_skips() {
  local skipped needs how
  skipped=$(cut -f1 "$TARNWICK_SKIP_LOG" | sort -u | wc -l)
  if [ "$skipped" -eq 0 ]; then
    echo "No test skipped for want of a privilege or a kernel feature."
    return
  fi
  needs=$(sort -u "$TARNWICK_SKIP_LOG" | cut -f2 | sort | uniq -c | sort -rn |
    awk '{ count = $1; $1 = ""; printf "%s%d for want of %s", separator, count, substr($0, 2); separator = ", " }')
  how="sudo bash scripts/test.sh (the build folders stay yours)"
  # The watch of the large save needs a kernel that has it, whoever runs the tests.
  if grep -q "Linux 6.14" "$TARNWICK_SKIP_LOG" &&
    [ "$(printf '%s\n' 6.14 "$(uname -r)" | sort -V | head -1)" != 6.14 ]; then
    how="$how on Linux 6.14 or later (this is $(uname -r))"
  fi
  echo "Skipped $skipped tests: $needs. To run them too: $how."
}

# Through sudo, the build folders go back to the user who ran it, so that their own later runs
# can write over everything the run made.
give_back_build_folders() {
  if [ "$(id -u)" -ne 0 ] || [ -z "${SUDO_UID:-}" ]; then return; fi
  for folder in build build-sanitize build-tsan build-fuzz; do
    if [ -e "$folder" ]; then chown -R "$SUDO_UID:${SUDO_GID:-$SUDO_UID}" "$folder"; fi
  done
}

finish() {
  give_back_build_folders
  summarise_skips
  rm -f "$TARNWICK_SKIP_LOG"
}
trap finish EXIT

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
