#!/usr/bin/env bash
# Run by hand after a build: the component's transfer against lrzsz at 5 MB over a
# socat pseudo-terminal pair, both ways (sz and sb to ours, ours to rz and rb), and
# a 5 MB transfer between two of ours that is killed at half (the receiving program,
# then the sending one), sent again, and goes on from the part. Prints one line a
# case and ends non-zero when any fails.
#   tests/transfer/bench/interop.sh [build-dir]
set -uo pipefail
build=$(cd "${1:-$(dirname "$0")/../../../build}" && pwd)
peer=$build/bin/filepass_peer
work=$(mktemp -d /tmp/krvn-interop.XXXXXX)
trap 'kill $(jobs -p) 2>/dev/null; rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
failures=0
size=$((5 * 1024 * 1024))
head -c $size /dev/urandom > "$work/DECK.PRS"

cable() {   # a fresh socat pair at $work/A and $work/B
    rm -f "$work/A" "$work/B"
    socat pty,raw,echo=0,link="$work/A" pty,raw,echo=0,link="$work/B" & cable_pid=$!
    for _ in $(seq 100); do [ -e "$work/A" ] && [ -e "$work/B" ] && return; sleep 0.05; done
}

check() {   # name, file received
    if cmp -s "$work/DECK.PRS" "$2"; then
        echo "ok    $1"
    else
        echo "FAIL  $1"
        tail -5 "$work/log" | sed 's/^/      /'
        failures=$((failures + 1))
    fi
    : > "$work/log"
}

for tool in sz sb; do
    cable; rm -rf "$work/out"; mkdir -p "$work/out"
    (cd "$work" && exec $tool -q DECK.PRS < "$work/B" > "$work/B") & tool_pid=$!
    "$peer" receive "$work/out/DECK.PRS" "$work/A" > /dev/null 2>> "$work/log"
    wait $tool_pid; kill $cable_pid; wait $cable_pid 2>/dev/null
    check "$tool to ours, 5 MB" "$work/out/DECK.PRS"
done

for tool in rz rb; do
    cable; rm -rf "$work/far"; mkdir -p "$work/far"
    (cd "$work/far" && exec $tool -q -y --keep-uppercase < "$work/B" > "$work/B" 2>> "$work/log") & tool_pid=$!
    "$peer" send "$work/DECK.PRS" "$work/A" --rate 115200 > /dev/null 2>> "$work/log"
    wait $tool_pid; kill $cable_pid; wait $cable_pid 2>/dev/null
    check "ours to $tool, 5 MB" "$work/far/DECK.PRS"
done

# Killed at half, then sent again: the second run's data begins at the part's end.
for killed in receive send; do
    cable; rm -rf "$work/out"; mkdir -p "$work/out"
    target="$work/out/DECK.PRS"
    if [ $killed = receive ]; then
        "$peer" send "$work/DECK.PRS" "$work/A" --rate 115200 2>> "$work/log" & other=$!
        "$peer" receive "$target" "$work/B" --stop-at $((size / 2)) 2>> "$work/log"
        kill $other 2>/dev/null; wait $other 2>/dev/null
    else
        "$peer" receive "$target" "$work/B" 2>> "$work/log" & other=$!
        "$peer" send "$work/DECK.PRS" "$work/A" --rate 115200 --stop-at $((size / 2)) 2>> "$work/log"
        wait $other   # the receiver gives up after its stall limit, keeping the part
    fi
    part=$(ls -a "$work/out" | grep '^\.DECK\.PRS\..*\.part$' || true)
    held=$([ -n "$part" ] && stat -c %s "$work/out/$part" || echo 0)
    # A side that died may have taken the cable down with it: the next try is on a new one.
    kill $cable_pid 2>/dev/null; wait $cable_pid 2>/dev/null; cable
    "$peer" receive "$target" "$work/B" > "$work/resumed" 2>> "$work/log" & other=$!
    "$peer" send "$work/DECK.PRS" "$work/A" --rate 115200 > /dev/null 2>> "$work/log"
    wait $other; kill $cable_pid; wait $cable_pid 2>/dev/null
    check "the $killed side killed at half ($held bytes kept aside), sent again: $(cat "$work/resumed")" "$target"
done
exit $failures
