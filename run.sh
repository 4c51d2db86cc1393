#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the
# program with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

qc_install_packages
qc_configure build/release -DCMAKE_BUILD_TYPE=Release
ninja -C build/release ArboletClassics

exec build/release/src/app/ArboletClassics "$@"
