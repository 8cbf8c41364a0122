#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need;
# with --fuzz also what the fuzz targets need (scripts/fuzz.sh).
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  dpkg-dev file                     # the Debian package: dpkg-shlibdeps finds its dependencies
  qt6-base-dev qt6-serialport-dev libqt6serialport6
  libfontconfig-dev                 # the platform reads fontconfig's configuration while Qt starts
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdotool openbox socat
  fonts-liberation imagemagick python3 python3-pil
  tesseract-ocr tesseract-ocr-eng   # the end-to-end tests read dialog texts off the screen
  xserver-xephyr                    # the two-window demo: one nested screen per side
  lrzsz                             # the transfer tests: the component's YMODEM against sb and rb
  strace                            # the load dialog's test: which files the running program opens
  dbus-daemon                       # the start benchmark's desktop session: a session bus of its own
)
if [ "${1:-}" = "--fuzz" ]; then
  # clang's libFuzzer and sanitizer runtimes, the symbolizer for their reports, xxd for reproducers
  packages+=(clang libclang-rt-14-dev llvm xxd)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
