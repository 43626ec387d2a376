#!/usr/bin/env bash
# Set-up, the same Release build as the tests, then the program. Without a display the window
# cannot open; the report tool then shows the start-up results and draws them into a PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    echo "run: no display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open; showing the start-up report instead"
    build/cli/torvanel-report --png torvanel-startup.png
    echo "run: the start-up page is in $(pwd)/torvanel-startup.png"
    exit 0
fi
exec build/app/torvanel
