#!/usr/bin/env bash
# Runs every shared homebrew ROM through the headless runner and writes its
# pictures at frames 300, 900 and 1800 (and the sound of the first 1800
# frames) into an output folder, for checking by eye and ear.
#   tools/rom_pictures.sh [OUTPUT_FOLDER] [ROM_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/rom_pictures}"
roms="${2:-../shared/testdata/roms}"
runner=build/release/tools/headless_runner/headless_runner
[ -x "$runner" ] || { echo "build the release runner first (./run.sh or ./test.sh)" >&2; exit 1; }
mkdir -p "$out"
for rom in "$roms"/*.bin; do
  name=$(basename "$rom" .bin)
  for frames in 300 900 1800; do
    extra=()
    [ "$frames" = 1800 ] && extra=(--wav "$out/$name.wav")
    echo "$name @ $frames: $("$runner" "$rom" --frames "$frames" --png "$out/$name-$frames.png" "${extra[@]}" | tr '\n' ' ')"
  done
done
