#!/usr/bin/env bash
# Remakes the golden records under tests/golden/ from the program as it is now. Only for a
# deliberate change of what a run computes or draws: read the diff it prints before committing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
TORVANEL_UPDATE_GOLDEN=1 build/tests/golden_test --gtest_filter='Records/GoldenRun.*' >/dev/null
git --no-pager diff --stat -- tests/golden
