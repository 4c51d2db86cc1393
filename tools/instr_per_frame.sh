#!/usr/bin/env bash
# Host instructions per emulated frame in steady state, counted by callgrind
# on the Release headless runner: a state is saved at frame 300, then runs of
# 60 and 180 frames start from it; their difference over 120 frames leaves
# out start-up, state loading and the runner's own set-up. Builds nothing.
#   tools/instr_per_frame.sh ROM [more headless runner arguments]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 ROM [more headless runner arguments]" >&2; exit 2; }
rom=$(realpath "$1")
shift
cd "$(dirname "$0")/.."
runner=build/release/tools/headless_runner/headless_runner
[ -x "$runner" ] || { echo "build the Release headless runner first: ninja -C build/release headless_runner" >&2; exit 1; }
if ! command -v valgrind >/dev/null; then
  echo "valgrind is missing; install it with: sudo apt-get install valgrind" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$runner" "$rom" --frames 300 --state-out "$work/start.state" "$@" >/dev/null

# Total instructions of a run of $1 frames from the saved state; the rest
# of the arguments go to the runner.
instructions() {
  local frames=$1
  shift
  valgrind --tool=callgrind --callgrind-out-file="$work/run.$frames" \
    "$runner" "$rom" --frames "$frames" --state-in "$work/start.state" "$@" >/dev/null 2>"$work/valgrind.$frames" ||
    { cat "$work/valgrind.$frames" >&2; exit 1; }
  awk '/^(summary|totals):/ { print $2; exit }' "$work/run.$frames"
}
short=$(instructions 60 "$@")
long=$(instructions 180 "$@")
awk -v a="$short" -v b="$long" -v rom="$(basename "$rom")" \
  'BEGIN { printf "%s: %.3f M instructions per frame\n", rom, (b - a) / 120 / 1e6 }'
