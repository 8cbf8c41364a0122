#!/usr/bin/env bash
# Installs what is needed, builds, and starts WINKRVN in a scratch folder of its
# own (KRVN.INI and MODEMS.INI are looked for and written there).
#   KRVN_WORKDIR=dir scripts/start.sh   start in dir instead of a new scratch folder
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
export BUILD_DIR=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

work=${KRVN_WORKDIR:-$(mktemp -d -t pc-corvane.XXXXXX)}
mkdir -p "$work"
cd "$work"
echo "WINKRVN starts in $work"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: a virtual one, so the program still runs (and can be screenshotted).
  exec xvfb-run -a "$BUILD_DIR/bin/WINKRVN"
fi
exec "$BUILD_DIR/bin/WINKRVN"
