#!/usr/bin/env bash
# Set-up and the Release build in build/ with warnings as errors: the one build that both the
# run command and the test command use.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTORVANEL_WERROR=ON
cmake --build build -j "$(nproc)"
