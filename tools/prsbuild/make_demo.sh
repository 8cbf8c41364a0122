#!/usr/bin/env bash
# Makes the demo presentation DEMO.PRS and the title picture WINKRVN in a folder,
# with ImageMagick for the pictures and prsbuild for the presentation.
#   make_demo.sh OUTDIR [PRSBUILD]
set -euo pipefail
out=${1:?usage: make_demo.sh OUTDIR [PRSBUILD]}
prsbuild=${2:-$(dirname "$0")/../../build/bin/prsbuild}
mkdir -p "$out"
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT

slide() {   # slide FORMAT:FILE BACKGROUND TEXT OPTIONS...
    local target=$1 background=$2 text=$3
    shift 3
    convert -size 640x480 "gradient:$background" -font Liberation-Sans -pointsize 44 -fill white \
        -gravity north -annotate +0+60 "$text" \
        -fill white -draw 'circle 320,300 320,220' -fill black -draw 'rectangle 60,390 580,420' -alpha off \
        "$@" "${target%%:*}:$pictures/${target#*:}"
}

slide BMP3:WELCOME.BMP 'navy-skyblue' 'PC Corvane' -colors 200
slide BMP3:AGENDA.BMP 'darkgreen-yellowgreen' 'Agenda' -colors 200 -compress RLE
slide PCX:CHART01.PCX 'maroon-orange' 'Sales by Quarter' -type TrueColor
slide BMP3:MAP.BMP 'purple-pink' 'Where We Are' -colors 16
slide BMP2:CLOSING.BMP 'black-gray' 'Questions?' -colors 200

(cd "$pictures" && "$prsbuild" make "$out/DEMO.PRS" WELCOME.BMP AGENDA.BMP CHART01.PCX MAP.BMP CLOSING.BMP)
# The title shown at start: a bitmap file named WINKRVN, without an extension.
convert -size 324x184 'gradient:navy-black' -font Liberation-Serif -pointsize 40 -fill white -gravity center \
    -annotate +0-20 'PC Corvane' -pointsize 18 -annotate +0+30 'Version 1.1' -alpha off -colors 64 BMP3:"$out/WINKRVN"
echo "$out: DEMO.PRS and the title picture WINKRVN"
