#!/usr/bin/env bash
# Checks that every C and C++ file of the project is laid out as .clang-format says, with the
# clang-format that scripts/install-deps.sh installs; names each file that is not.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.c' '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
