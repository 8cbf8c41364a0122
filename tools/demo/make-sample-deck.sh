#!/usr/bin/env bash
# Makes the sample presentation DECK.PRS in a folder: four slides larger than the
# window (so they scroll), each with its own colours and title, built from pictures
# by the presentation builder.
#   tools/demo/make-sample-deck.sh FOLDER PRSBUILD
set -euo pipefail
mkdir -p "$1"
out=$(cd "$1" && pwd)
prsbuild=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
titles=("Welcome" "The Plan" "The Numbers" "Questions?")
names=("Welcome" "Plan" "Numbers" "Questions")
colours=("#b03030-#f0c040" "#2f8f3f-#b0e0a0" "#3050b0-#a0c0ff" "#805020-#f0e0c0")
for i in 0 1 2 3; do
  convert -size 900x700 "gradient:${colours[$i]}" \
    -fill white -stroke black -strokewidth 2 -pointsize 72 -gravity north -annotate +0+80 "${titles[$i]}" \
    -pointsize 36 -strokewidth 1 -gravity south -annotate +0+60 "Slide $((i + 1)) of 4" \
    "$work/${names[$i]}.bmp"
done
# Run in the pictures' folder, so that each slide is named after its picture alone.
cd "$work"
"$prsbuild" make "$out/DECK.PRS" Welcome.bmp Plan.bmp Numbers.bmp Questions.bmp >/dev/null
