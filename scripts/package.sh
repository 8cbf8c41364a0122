#!/usr/bin/env bash
# Builds the Debian package: installs what is needed, builds into build/ (or
# $BUILD_DIR) and lets CPack make the .deb from the install rules; prints its path.
#   scripts/package.sh        then: sudo apt install ./build/package/pc-corvane_*.deb
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
out=$BUILD_DIR/package
rm -rf "$out"
(cd "$BUILD_DIR" && cpack -G DEB -B "$out" >"$BUILD_DIR/cpack.log") ||
  { cat "$BUILD_DIR/cpack.log" >&2; exit 1; }
ls "$out"/pc-corvane_*.deb
