#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the unit tests and
# vector harnesses under AddressSanitizer and UndefinedBehaviorSanitizer, the
# long exercisers from a Release build, and the fuzz targets for a fixed time.
set -uo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

qc_install_packages || exit 1

jobs=$(nproc)
passed=0
failed=0
status=0

# run_ctest <folder> <ctest arguments...>: runs and adds up the results.
run_ctest() {
  local folder="$1"
  shift
  local log
  log=$(mktemp)
  ctest --test-dir "$folder" -j "$jobs" --output-on-failure "$@" 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local total fails
    total=$(echo "$line" | sed -E 's/.* out of ([0-9]+).*/\1/')
    fails=$(echo "$line" | sed -E 's/.*, ([0-9]+) tests? failed.*/\1/')
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  fi
  rm -f "$log"
  [ "$rc" -eq 0 ] || status=1
}

echo "== Sanitizer build"
qc_configure build/asan -DCMAKE_BUILD_TYPE=Debug -DQC_SANITIZE=ON -DQC_BUILD_BENCH=OFF
if ninja -C build/asan; then
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build/asan -LE slow
else
  echo "sanitizer build failed"
  status=1
fi

echo "== Release build"
qc_configure build/release -DCMAKE_BUILD_TYPE=Release
if ninja -C build/release; then
  run_ctest build/release -L slow
else
  echo "release build failed"
  status=1
fi

if [ -x fuzz/run_fuzzers.sh ]; then
  echo "== Fuzz targets"
  qc_configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DQC_FUZZ=ON -DQC_BUILD_TESTS=OFF -DQC_BUILD_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  if ninja -C build/fuzz && fuzz/run_fuzzers.sh build/fuzz "${QC_FUZZ_SECONDS:-30}"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    status=1
  fi
fi

echo
echo "$passed passed, $failed failed"
exit $status
