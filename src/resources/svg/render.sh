#!/usr/bin/env bash
# Renders the drawings in this folder to the PNG files that the program
# embeds (../image/...). Run it after changing a drawing; needs rsvg-convert
# (Debian librsvg2-bin, installed by scripts/setup).
set -euo pipefail
cd "$(dirname "$0")"

# drawing  target under ../image  width  height
pictures=(
    "explain.svg      title/explain.png            32  32"
    "daili.svg        title/daili.png              32  32"
    "set.svg          title/set.png                32  32"
    "jiang.svg        title/jiang.png              32  32"
    "about.svg        title/about.png              32  32"
    "gaofun.svg       title/gaofun.png             32  32"
    "soft.svg         soft.png                    128 128"
    "min_button.svg   sysButton/min_button.png    132  22"
    "close_button.svg sysButton/close_button.png  188  22"
    "Laugh.svg        sysButton/Laugh.png          96  96"
    "Sad.svg          sysButton/Sad.png            96  96"
    "find.svg         content/find.png             24  24"
    "return.svg       content/return.png           24  24"
    "answer.svg       content/answer.png           24  24"
)

for row in "${pictures[@]}"; do
    read -r drawing target width height <<<"$row"
    mkdir -p "../image/$(dirname "$target")"
    rsvg-convert --width "$width" --height "$height" --output "../image/$target" "$drawing"
done
