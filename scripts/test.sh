#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
#   scripts/test.sh              the normal build in build/
#   scripts/test.sh --sanitize   a second build under ASan and UBSan in build-asan/
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
if [ "${1:-}" = "--sanitize" ]; then
  export BUILD_DIR=$top/build-asan BUILD_TYPE=Debug
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  "$top/scripts/build.sh" -DKRVN_SANITIZE=ON -DKRVN_BENCHMARKS=OFF
else
  export BUILD_DIR=$top/build
  "$top/scripts/build.sh"
fi
cd "$BUILD_DIR"
ctest --output-on-failure -j"$(nproc)" --timeout 600
