#!/usr/bin/env bash
# Set-up, the same Release build as the run and test commands, then the Debian package of
# Torvanel from CPack in build/. Standard output gets only the package's path, so that
# `deb=$(bash scripts/package.sh)` works; the build's messages go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh >&2

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd build && cpack -G DEB) >"$log" 2>&1; then
    cat "$log" >&2
    echo "package: cpack could not build the package" >&2
    exit 1
fi
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$log")
if [[ -z $deb || ! -f $deb ]]; then
    cat "$log" >&2
    echo "package: cpack names no package file" >&2
    exit 1
fi
echo "$deb"
