#!/usr/bin/env bash
# Installs what building and testing Torvanel needs on Debian 12, as root. Only what is missing
# is installed, so a second call costs a few dpkg queries.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev
    libgtest-dev libgmock-dev
    libbenchmark-dev
    libeigen3-dev
    # LAPACK's banded generalized eigen-solver for the extended shaft model
    liblapack-dev
    # ARPACK's Arnoldi iteration for the damped modes of the rotor on its bearings
    libarpack2-dev
    clang-14 libclang-rt-14-dev
    nlohmann-json3-dev
    fonts-liberation
    locales
    # The Debian package (scripts/package.sh) and its checks: dpkg-shlibdeps and file for CPack,
    # the validators of the desktop entry and the AppStream metadata, man and groff for the
    # manual pages, and the package's own dependencies, so that installing it fetches nothing.
    dpkg-dev file
    desktop-file-utils appstream
    man-db groff-base
    # German texts of Qt's own dialogs, and of the C library's error messages
    qt6-translations-l10n
    libc-l10n
    # SVG and PDF checks in the tests (rsvg-convert, pdftotext, pdfinfo)
    librsvg2-bin poppler-utils
    # CalculiX (ccx), the independent finite-element code of the extended model's validation
    calculix-ccx
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The number tests run once more under a German locale, where the C library writes and reads
# a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    echo "setup: generating the de_DE.UTF-8 locale"
    sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
    locale-gen >/dev/null
fi
