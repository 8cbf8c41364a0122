#!/usr/bin/env bash
# The two-window demo: two WINKRVN, each in a folder of its own with its own copy of
# a sample presentation, joined by a virtual null-modem cable (a socat pseudo-terminal
# pair). Each side runs on a nested screen of its own (Xephyr), side by side on the
# desktop, as if on two machines. Everything is removed when both windows are closed.
# With --modem the two sides call each other over the internet modem on 127.0.0.1
# instead (each side's COM1 is "modem:" listening on a loopback port of its own).
#   tools/demo/two-windows.sh [--modem] [BUILD_DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
link=cable
if [ "${1:-}" = "--modem" ]; then
  link=modem
  shift
fi
bin=$(cd "${1:-${BUILD_DIR:-$top/build}}" 2>/dev/null && pwd)/bin   # absolute: each side runs in its own folder
needs=(Xephyr openbox)
[ "$link" = cable ] && needs+=(socat)
for needed in "${needs[@]}"; do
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

if [ "$link" = cable ]; then
  socat pty,raw,echo=0,link="$work/ttyA" pty,raw,echo=0,link="$work/ttyB" >/dev/null 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do [ -e "$work/ttyA" ] && [ -e "$work/ttyB" ] && break; sleep 0.1; done
fi

# A loopback port nobody listens on, for a side's internet modem.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

make_side() {   # folder device [modem]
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
  if [ "${3:-}" = modem ]; then
    # The internet modem as the default modem, initialised at start and answering by itself.
    sed -i -e 's|^Default Modem=Null Modem$|Default Modem=Internet Modem\nDefault Init=AT\&FE0V1X4\nDefault Prefix=ATDT\nDefault Suffix=S0=1\nDefault Hangup=ATH0|' \
      -e 's|^Hayes_Compatible=$|Hayes_Compatible=\nInternet_Modem=|' "$1/MODEMS.INI"
    cat >>"$1/MODEMS.INI" <<INI
[Internet_Modem]
Name=Internet Modem
Init=AT&FE0V1X4
Prefix=ATDT
Suffix=S0=1
Hangup=ATH0
INI
  fi
}
if [ "$link" = cable ]; then
  make_side "$work/A" "$work/ttyA"
  make_side "$work/B" "$work/ttyB"
else
  port_a=$(free_port)
  port_b=$(free_port)
  while [ "$port_b" = "$port_a" ]; do port_b=$(free_port); done
  make_side "$work/A" "modem: listen=127.0.0.1:$port_a" modem
  make_side "$work/B" "modem: listen=127.0.0.1:$port_b" modem
fi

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

if [ "$link" = cable ]; then
  how="joined by a null-modem cable:
  1. In the caller's window (side A): Communications > Dial.
     The called side (B) shows \"Incoming Call\" and answers by itself."
else
  keyed=$(echo "127.0.0.1#$port_b" | tr . '*')
  how="each with an internet modem (A on 127.0.0.1:$port_a, B on 127.0.0.1:$port_b):
  1. In the caller's window (side A): Communications > Dial, key $keyed
     on the keypad (* stands for a dot, # for the colon before the port) and Dial.
     The called side (B) rings and answers by itself."
fi
cat <<TEXT

Two PC Corvane windows, $how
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
