#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the
# program with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

qc_install_packages
qc_configure build/release -DCMAKE_BUILD_TYPE=Release
ninja -C build/release headless_runner

# Until the windowed program exists, the headless runner is the program.
if [ $# -eq 0 ]; then
  echo "usage: ./run.sh ROM --frames N [--pads FILE] [--png OUT] [--wav OUT]" >&2
  exit 2
fi
exec build/release/tools/headless_runner/headless_runner "$@"
