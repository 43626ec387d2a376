#!/usr/bin/env bash
# Installs the package on a fresh minimal Debian 12 system that has never seen the build tools
# (made by mmdebstrap in a temporary folder, entered with chroot), runs both programs from PATH,
# shows the manual, and removes the package again. Needs root and the network to Debian's
# archive (about 250 MB); not part of the test command. Usage:
#     bash scripts/fresh_install_check.sh [build/torvanel_VERSION_ARCH.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

((EUID == 0)) || { echo "fresh-install: needs root (mmdebstrap, chroot, mount)"; exit 1; }
if (($#)); then deb=$1; else
    debs=(build/torvanel_*.deb)
    [[ -f ${debs[-1]} ]] || { echo "fresh-install: no package in build/; run scripts/package.sh first"; exit 1; }
    deb=${debs[-1]}
fi
if ! command -v mmdebstrap >/dev/null; then
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends mmdebstrap
fi

root=$(mktemp -d /var/tmp/torvanel-fresh.XXXXXX)
cleanup() {
    umount -R "$root/dev" 2>/dev/null || true
    umount "$root/proc" 2>/dev/null || true
    # Never delete while anything is still mounted below the new system.
    if grep -q " $root/" /proc/mounts; then
        echo "fresh-install: $root still has mounts; left in place"
    else
        rm -rf "$root"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

echo "fresh-install: a minimal Debian 12 system in $root"
mmdebstrap --quiet --variant=apt bookworm "$root"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
cp "$deb" "$root/tmp/"
in_fresh() { chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 "$@"; }

for tool in cc gcc g++ c++ cmake make; do
    if in_fresh sh -c "command -v $tool"; then echo "fresh-install: $tool is there; not a fresh system"; exit 1; fi
done

echo "fresh-install: apt-get install ./$(basename "$deb")"
in_fresh sh -c 'apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
    "./tmp/$1" man-db >/tmp/install.log 2>&1 || { cat /tmp/install.log; exit 1; }
    grep "newly installed" /tmp/install.log' sh "$(basename "$deb")"

status=0
fail() { echo "FAIL: $*"; status=1; }
echo "fresh-install: $(in_fresh torvanel-report --version)"
# The README's first example design.
awk '/^```json$/ { inside = 1; next } inside && /^```$/ { exit } inside' README.md >"$root/tmp/shaft.json"
in_fresh sh -c 'cd /tmp && torvanel-report shaft.json --png fresh.png' >"$root/tmp/fresh.txt" ||
    fail "torvanel-report failed on the README's design"
grep -m3 'Eigenfrequenz' "$root/tmp/fresh.txt" || fail "the report shows no frequencies"
if [[ -x build/cli/torvanel-report ]]; then
    env -i PATH=/usr/bin:/bin HOME=/tmp LANG=C.UTF-8 build/cli/torvanel-report "$root/tmp/shaft.json" \
        --png "$root/tmp/built.png" >"$root/tmp/built.txt"
    cmp -s "$root/tmp/fresh.txt" "$root/tmp/built.txt" || fail "the report differs from the build's"
    cmp -s "$root/tmp/fresh.png" "$root/tmp/built.png" || fail "the page picture differs from the build's"
    ((status)) || echo "fresh-install: report and page picture identical to the build's"
fi
if version=$(in_fresh sh -c 'QT_QPA_PLATFORM=offscreen timeout 60 torvanel --version' 2>/dev/null); then
    echo "fresh-install: $version"
else
    fail "torvanel --version failed or did not end within 60 s"
fi
in_fresh sh -c 'MANWIDTH=80 man torvanel-report 2>/dev/null' | head -n 4 || true
[[ $(in_fresh man -w torvanel) == /usr/share/man/man1/torvanel.1.gz ]] || fail "man does not find torvanel(1)"

echo "fresh-install: apt-get remove torvanel"
in_fresh dpkg -L torvanel >"$root/tmp/listed"
in_fresh sh -c 'DEBIAN_FRONTEND=noninteractive apt-get remove -y -q torvanel >/tmp/remove.log 2>&1' ||
    { cat "$root/tmp/remove.log"; fail "apt-get remove failed"; }
while read -r path; do
    [[ -e $root$path && ! -d $root$path ]] && fail "left behind: $path"
    # A folder may stay only if another package owns it.
    if [[ -d $root$path && $path != /. ]] && ! in_fresh dpkg -S "$path" >/dev/null 2>&1; then
        fail "left behind: $path/"
    fi
done <"$root/tmp/listed"
((status)) || echo "fresh-install: removed; nothing of the package is left"
exit "$status"
