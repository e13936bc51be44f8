#!/bin/sh
# Renders public/"kadoreq LOGOO.svg" to the three identical PNG logos.
# ImageMagick's own SVG renderer drops gradients, so chromium draws it and
# convert writes the final RGBA PNG.
set -eu
cd "$(dirname "$0")/../public"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "kadoreq LOGOO.svg" "$tmp/logo.svg"
/usr/bin/chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
  --default-background-color=00000000 --window-size=1024,1024 \
  --user-data-dir="$tmp/profile" --screenshot="$tmp/shot.png" "file://$tmp/logo.svg" 2>/dev/null
convert "$tmp/shot.png" -strip PNG32:logo.png
cp logo.png App-logo.png
cp logo.png "kadoreq LOGOO.png"
