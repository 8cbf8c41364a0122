#!/usr/bin/env bash
# The two-window demo: two WINKRVN, each in a folder of its own with its own copy of
# a sample presentation, joined by a virtual null-modem cable (a socat pseudo-terminal
# pair). Each side runs on a nested screen of its own (Xephyr), side by side on the
# desktop, as if on two machines. Everything is removed when both windows are closed.
#   tools/demo/two-windows.sh [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
bin=$(cd "${1:-${BUILD_DIR:-$top/build}}" 2>/dev/null && pwd)/bin   # absolute: each side runs in its own folder
for needed in socat Xephyr openbox; do
  command -v "$needed" >/dev/null || { echo "demo: $needed is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
[ -x "$bin/WINKRVN" ] && [ -x "$bin/prsbuild" ] || { echo "demo: build first (scripts/build.sh)" >&2; exit 1; }

work=$(mktemp -d -t pc-corvane-demo.XXXXXX)
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Starts a display server with -displayfd and sets server_display to its name.
start_server() {
  local fifo=$work/displayfd
  mkfifo "$fifo"
  "$@" -displayfd 3 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  local number
  read -r number <"$fifo"
  rm -f "$fifo"
  server_display=:$number
}

"$top/tools/demo/make-sample-deck.sh" "$work/deck" "$bin/prsbuild"

socat pty,raw,echo=0,link="$work/ttyA" pty,raw,echo=0,link="$work/ttyB" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "$work/ttyA" ] && [ -e "$work/ttyB" ] && break; sleep 0.1; done

make_side() {   # folder device
  mkdir -p "$1"
  cp "$work/deck/DECK.PRS" "$1/"
  cat >"$1/KRVN.INI" <<INI
[DefWindow]
DisplayState=1
DisplayX=20
DisplayY=20
DisplayWidth=640
DisplayHeight=480
ToolsX=20
ToolsY=520
[DefConfig]
MenuConf=1
INI
  cat >"$1/MODEMS.INI" <<INI
[Devices]
COM1=$2
[Ports]
PortNum=COM1
PortSet=-234
[Modems]
Default Modem=Null Modem
[ModemTypes]
Null_Modem=
Hayes_Compatible=
[Null_Modem]
Name=Null Modem
[Hayes_Compatible]
Name=Hayes Compatible
Init=ATZ
Prefix=ATDT
Suffix=S0=1
Hangup=ATH0
INI
}
make_side "$work/A" "$work/ttyA"
make_side "$work/B" "$work/ttyB"

if [ -z "${DISPLAY:-}" ]; then
  # No desktop here: a virtual one holds the two screens (see them with
  # "DISPLAY=<host> import -window root shot.png").
  start_server Xvfb -screen 0 1440x700x24 -nolisten tcp
  export DISPLAY=$server_display
  echo "demo: no display, the demo runs on the virtual display $DISPLAY"
fi

# openbox as it comes, except that a window that shows itself again (the toolbox after
# a dialog) does not take the keyboard from the main window.
openbox_args=()
if [ -f /etc/xdg/openbox/rc.xml ]; then
  sed 's|<focusNew>yes</focusNew>|<focusNew>no</focusNew>|' /etc/xdg/openbox/rc.xml >"$work/openbox.xml"
  openbox_args=(--config-file "$work/openbox.xml")
fi

run_side() {   # side title x
  start_server Xephyr -screen 700x660 -title "$2" -no-host-grab -nolisten tcp
  local screen=$server_display
  DISPLAY=$screen openbox "${openbox_args[@]}" >/dev/null 2>&1 &
  pids+=($!)
  # A window mapped while the window manager is still taking over the screen can be
  # lost (openbox drops its map request): the side starts once openbox is in charge.
  for _ in $(seq 100); do
    DISPLAY=$screen xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  # Side by side on the desktop.
  (command -v xdotool >/dev/null &&
    timeout 10 xdotool search --sync --name "^$2\$" windowmove "$3" 10 >/dev/null 2>&1) &
  # The side's own messages stay in its folder (stderr.log, and exit-status once it ends)
  # for whoever looks into a side that did not come up.
  (cd "$work/$1" && DISPLAY=$screen QT_QPA_PLATFORM=xcb exec "$bin/WINKRVN" 2>"$work/$1/stderr.log") &
  side_pids+=($!)
  side_folders[$!]=$work/$1
  echo "demo: side $1 on screen $screen, folder $work/$1"
}
side_pids=()
declare -A side_folders
run_side A "PC Corvane - side A, the caller" 10
run_side B "PC Corvane - side B, the called" 730
pids+=("${side_pids[@]}")

cat <<TEXT

Two PC Corvane windows, joined by a null-modem cable:
  1. In the caller's window (side A): Communications > Dial.
     The called side (B) shows "Incoming Call" and answers by itself.
  2. On either side: File > Load File..., choose DECK.PRS. The other side opens its own copy.
  3. F4 and F3 step both through the slides; scroll, move, minimise or maximise one window
     and the other follows.
  4. Communications > Hangup ends the call. Close both windows to end the demo.

TEXT
running=("${side_pids[@]}")
while [ ${#running[@]} -gt 0 ]; do
  status=0 ended=
  wait -n -p ended "${running[@]}" || status=$?
  [ -n "$ended" ] || break
  echo "$status" >"${side_folders[$ended]}/exit-status"
  echo "demo: side ${side_folders[$ended]##*/} ended with status $status"
  left=()
  for pid in "${running[@]}"; do [ "$pid" = "$ended" ] || left+=("$pid"); done
  running=("${left[@]}")
done
echo "demo: both windows closed, cleaning up"
