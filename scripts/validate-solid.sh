#!/usr/bin/env bash
# The frequencies of a design from a 3D solid model and from CalculiX beams beside those of
# Torvanel's Euler–Bernoulli and Timoshenko models (see "Validation" in README.md). Takes
# minutes per shaft, so it is not part of the test command.
#
#   bash scripts/validate-solid.sh DESIGN.json [options of scripts/validate_solid.py]
#
# Without DESIGN, every shaft of the README's table (docs/validation/) with its mesh.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v ccx >/dev/null; then
    bash scripts/setup.sh
fi
if [[ ! -x build/cli/torvanel-report ]]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DTORVANEL_WERROR=ON
    cmake --build build -j "$(nproc)" --target torvanel-report
fi

if (($#)); then
    exec python3 scripts/validate_solid.py "$@"
fi
# The meshes of the README's table: the stocky shaft needs the finer section.
python3 scripts/validate_solid.py docs/validation/stepped-two-bearings.json --axial-size 10
python3 scripts/validate_solid.py docs/validation/hollow-cantilever-tip-mass.json --axial-size 10
python3 scripts/validate_solid.py docs/validation/stocky.json --quarter-cells 8
