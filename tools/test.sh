#!/usr/bin/env bash
# Installs what is missing, builds the tests and the program, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
# Only what the tests need; `tools/build.sh` alone builds everything.
tools/build.sh --target kelo_tests
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$PWD/build/runtime}"
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
