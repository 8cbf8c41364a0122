#!/usr/bin/env bash
# Installs what is needed, builds, and starts the two-window demo: two WINKRVN in
# folders of their own, joined by a virtual null-modem cable, each on a screen of its
# own. Dial from one window, the other answers; close both windows to end it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"
exec "$top/tools/demo/two-windows.sh" "$BUILD_DIR"
