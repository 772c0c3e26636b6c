#!/usr/bin/env bash
# Regenerates the bitmap fonts under Resources/medium/Fonts from the DejaVu
# fonts of Debian's fonts-dejavu-core, with the project's own generator.
#   tools/make-fonts.sh [build-dir]
# Same FreeType version and font files give byte-identical output.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
cmake -S "$root" -B "$build" -G Ninja -DKX9_BUILD_TOOLS=ON >/dev/null
cmake --build "$build" --target kx9_fontgen >/dev/null
fontgen="$build/tools/fontgen/kx9_fontgen"

dejavu=/usr/share/fonts/truetype/dejavu
out="$root/Resources/medium/Fonts"
mkdir -p "$out"

# fonts-dejavu-core has only Book and Bold of DejaVu Sans: the Light and Medium
# names take Book, the Bold name takes Bold.
#    name               face file               pixels  page
fonts=(
  "HelMid24pt         DejaVuSans.ttf          24      256x256"
  "HelMid15pt         DejaVuSans.ttf          15      256x128"
  "HelNeue22          DejaVuSans.ttf          22      256x256"
  "HelNeueLight30     DejaVuSans.ttf          30      512x256"
  "HelNeueBold30      DejaVuSans-Bold.ttf     30      512x256"
  "HelNeueMedium15    DejaVuSans.ttf          15      256x128"
  "HelLight43pt       DejaVuSans.ttf          43      512x512"
)

for entry in "${fonts[@]}"; do
  read -r name face size page <<<"$entry"
  rm -f "$out/$name.fnt" "$out/${name}"_*.png
  "$fontgen" --font "$dejavu/$face" --size "$size" --page "$page" \
    --padding 1 --spacing 1 --chars 32-126,160-255 --out "$out/$name"
  echo "$name: $(grep -c '^char ' "$out/$name.fnt") glyphs, $(ls "$out/${name}"_*.png | wc -l) page(s)," \
    "$(grep -c '^kerning ' "$out/$name.fnt" || true) kerning pairs"
done
