#!/bin/sh
# Runs every fuzz target for SECONDS seconds over a scratch copy of its seed
# corpus (the committed seeds are never changed). Exits non-zero when a
# target finds a crash, a sanitizer report, a leak or a hang.
#
# usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS
set -eu

if [ $# -ne 2 ]; then
  echo "usage: $0 BUILD_DIR SECONDS" >&2
  exit 2
fi
build_dir=$1
seconds=$2
fuzz_dir=$build_dir/fuzz

scratch=$(mktemp -d "${TMPDIR:-/tmp}/qc-fuzz-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

status=0
for pair in zip_reader_fuzzer:zip settings_fuzzer:settings load_state_fuzzer:state cue_sheet_fuzzer:cue patch_fuzzer:patch \
    picture_fuzzer:picture wav_fuzzer:wav slot_state_fuzzer:slot achievements_file_fuzzer:achievements \
    autotest_script_fuzzer:autotest release_tag_fuzzer:release gloamhold_wide_fuzzer:gloamhold_wide; do
  target=${pair%%:*}
  corpus=${pair#*:}
  binary=$fuzz_dir/$target
  if [ ! -x "$binary" ]; then
    echo "run_fuzzers: $binary is missing (configure with -DQC_FUZZ=ON and clang, then build it)" >&2
    exit 2
  fi
  if [ ! -d "$fuzz_dir/corpus/$corpus" ]; then
    echo "run_fuzzers: seeds $fuzz_dir/corpus/$corpus are missing (build the fuzz_seeds target)" >&2
    exit 2
  fi
  work=$scratch/$target
  mkdir -p "$work/corpus" "$work/crashes"
  cp "$fuzz_dir/corpus/$corpus"/* "$work/corpus/"
  echo "== $target for ${seconds}s"
  # A single input that runs 20 s is a hang; 2 GiB of memory is a leak or a bomb.
  if "$binary" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$work/crashes/" "$work/corpus" >"$work/log.txt" 2>&1; then
    grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$work/log.txt" || true
  else
    status=1
    echo "run_fuzzers: $target failed; the end of its log:" >&2
    tail -n 40 "$work/log.txt" >&2
    for artifact in "$work/crashes"/*; do
      [ -e "$artifact" ] || continue
      mkdir -p "$fuzz_dir/artifacts"
      cp "$artifact" "$fuzz_dir/artifacts/"
      echo "run_fuzzers: kept $fuzz_dir/artifacts/$(basename "$artifact")" >&2
    done
  fi
done
exit $status
