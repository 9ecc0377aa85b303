#!/usr/bin/env bash
# Draws the program's own fallback pictures (used where the desktop theme has no icon) as
# 16 and 32 pixel PNGs with ImageMagick's drawing primitives. Run it after changing a picture:
#   bash ui/icons/make-icons.sh
set -euo pipefail
cd "$(dirname "$0")"

PAGE="fill white stroke '#4a4a4a' stroke-width 2 path 'M 7,3 L 19,3 L 25,9 L 25,29 L 7,29 Z' fill none path 'M 19,3 L 19,9 L 25,9'"
FOLDER="fill '#e8b84a' stroke '#8a6410' stroke-width 2 path 'M 3,8 L 12,8 L 14,11 L 29,11 L 29,27 L 3,27 Z'"

draw() {  # name, drawing primitives
  convert -size 32x32 xc:none -draw "$2" -depth 8 -strip "$1-32.png"
  convert "$1-32.png" -filter Triangle -resize 16x16 -depth 8 -strip "$1-16.png"
}

draw file "$PAGE"
draw shortcut "$PAGE fill white stroke '#1f5fbf' stroke-width 2 rectangle 3,17 15,29 fill none path 'M 6,26 L 12,20 M 8,20 L 12,20 L 12,24'"
draw symlink "$PAGE stroke '#1f5fbf' stroke-width 3 fill none path 'M 11,22 L 21,12 M 15,12 L 21,12 L 21,18'"
draw hardlink "$PAGE stroke '#2e8b2e' stroke-width 3 fill none circle 13,19 13,24 circle 19,19 19,24"
draw folder-open "$FOLDER fill '#f6d77c' path 'M 7,14 L 31,14 L 27,27 L 3,27 Z'"
draw folder "$FOLDER"
# A light rim under the dark lens and handle: the magnifier reads on light and dark palettes.
draw search "stroke '#f4f4f4' stroke-width 5 fill none circle 13,13 13,22.5 stroke-width 8 line 20,20 28.5,28.5 stroke '#3a3a3a' stroke-width 3 fill '#cfe3ff' circle 13,13 13,22 stroke-width 5 line 20,20 28,28"
draw cancel "fill '#d23b3b' stroke '#8a1c1c' stroke-width 1 circle 16,16 16,2 stroke white stroke-width 4 line 10,10 22,22 line 22,10 10,22"
draw help "fill '#2f6fd0' stroke '#1a3f7a' stroke-width 1 circle 16,16 16,2 fill none stroke white stroke-width 3.5 path 'M 11,12 C 11,5 21,5 21,11 C 21,15 16,14 16,20' fill white stroke none circle 16,25 16,26.8"
draw about "fill '#2f6fd0' stroke '#1a3f7a' stroke-width 1 circle 16,16 16,2 fill white stroke none circle 16,9 16,11.2 rectangle 14,14 18,25"
draw copy "fill white stroke '#4a4a4a' stroke-width 2 rectangle 4,3 19,22 rectangle 13,10 28,29"
draw next "fill '#2e9b3e' stroke '#1b5e25' stroke-width 1.5 path 'M 11,3 L 21,3 L 21,15 L 28,15 L 16,29 L 4,15 L 11,15 Z'"
draw previous "fill '#2e9b3e' stroke '#1b5e25' stroke-width 1.5 path 'M 11,29 L 21,29 L 21,17 L 28,17 L 16,3 L 4,17 L 11,17 Z'"
draw delete "stroke '#c62828' stroke-width 6 line 7,7 25,25 line 25,7 7,25"
draw remove "fill '#c62828' stroke '#7a1515' stroke-width 1 rectangle 5,13 27,19"
draw refresh "fill none stroke '#2e7d32' stroke-width 4 path 'M 25,16 A 9,9 0 1,1 22,9' fill '#2e7d32' stroke none path 'M 18,3 L 28,4 L 25,13 Z'"
draw clear "fill white stroke '#4a4a4a' stroke-width 2 rectangle 4,4 28,28 stroke '#c62828' stroke-width 4 line 10,10 22,22 line 22,10 10,22"
draw menu "fill '#f4f4f4' stroke '#4a4a4a' stroke-width 2 rectangle 4,4 28,28 stroke '#4a4a4a' stroke-width 3 line 9,11 23,11 line 9,16 23,16 line 9,21 23,21"
draw tspot "fill '#cfe3ff' stroke '#1f5fbf' stroke-width 2 rectangle 3,5 19,27 fill '#ffe7a8' stroke '#b07a00' rectangle 13,9 29,31"
echo "pictures written to $(pwd)"
