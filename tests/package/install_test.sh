#!/usr/bin/env bash
# Installs the package that deb_test.sh built with apt-get, runs both installed programs as a
# user's shell would (nothing from the build environment), and removes the package again with
# apt-get remove, checking that everything it brought is gone. Needs root; changes the system
# for the length of the test, one test at a time machine-wide.
set -euo pipefail
deb_dir=$1 app_id=$2 version=$3 built_report=$4
skip() { echo "SKIP: $*"; exit 77; }
status=0
fail() { echo "FAIL: $*"; status=1; }

((EUID == 0)) || skip "installing the package needs root; run the test command as root to check it"
lock_dir=/run/lock
[[ -d $lock_dir ]] || lock_dir=/tmp
exec 9>"$lock_dir/torvanel-package-install.lock"
flock -w 900 9 || { echo "FAIL: another package installation test holds $lock_dir/torvanel-package-install.lock"; exit 1; }

shopt -s nullglob
debs=("$deb_dir"/torvanel_"$version"_*.deb)
((${#debs[@]} == 1)) || { echo "FAIL: expected one package torvanel_${version}_*.deb in $deb_dir"; exit 1; }
deb=${debs[0]}

# Never replace, and then remove, an installation the machine had before.
state=$(dpkg-query -W -f='${db:Status-Status}' torvanel 2>/dev/null || true)
if [[ -n $state && $state != not-installed ]]; then
    skip "a torvanel package is known to dpkg here ($state); remove it (apt-get purge torvanel) to run this test"
fi
mapfile -t package_paths < <(dpkg-deb --contents "$deb" | awk '{ sub(/^\./, "", $6); sub(/\/$/, "", $6); print $6 }')
declare -A existed_before=()
for path in "${package_paths[@]}"; do
    [[ -z $path ]] && continue
    if [[ -e $path || -L $path ]]; then
        [[ -d $path ]] || skip "$path exists already and would be overwritten by the package"
        existed_before[$path]=1
    fi
done

work=$(mktemp -d)
installed=0
cleanup() {
    if ((installed)); then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 remove -y -qq torvanel >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# apt's download sandbox user must be able to read the file.
chmod 755 "$work"
cp "$deb" "$work/"
export DEBIAN_FRONTEND=noninteractive
apt_get=(apt-get -o DPkg::Lock::Timeout=600 -y -q --no-install-recommends)
installed=1
if ! "${apt_get[@]}" install "$work/$(basename "$deb")" >"$work/install.log" 2>&1; then
    cat "$work/install.log"
    echo "FAIL: apt-get install ./$(basename "$deb") failed"
    exit 1
fi
echo "installed $(dpkg-query -W -f='${Package} ${Version}' torvanel)"
[[ $(dpkg-query -W -f='${Version}' torvanel) == "$version" ]] || fail "installed version is not $version"

# The programs as a user's shell finds them: from PATH, in a folder of the user's, without any
# variable of the build environment.
mkdir "$work/user"
cd "$work/user"
as_user() { env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/user" LANG=C.UTF-8 "$@"; }
[[ $(as_user sh -c 'command -v torvanel-report') == /usr/bin/torvanel-report ]] ||
    fail "torvanel-report is not /usr/bin/torvanel-report in PATH"
[[ $(as_user sh -c 'command -v torvanel') == /usr/bin/torvanel ]] || fail "torvanel is not /usr/bin/torvanel in PATH"

output=$(as_user torvanel-report --version) || fail "torvanel-report --version failed"
[[ $output == "torvanel-report $version" ]] || fail "torvanel-report --version printed \"$output\""

cat >shaft.json <<'EOF_DESIGN'
{
  "length":   ["150", "150", 200, "100", "100", "100", "100", "100", "100", "100"],
  "diameter": ["40", "40", "30", "25", "25", "25", "20", "20", "20", "20"],
  "support":  [1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3],
  "mass":     ["0", "0", "0", "0", "2.5"]
}
EOF_DESIGN
# The installed program computes and paints exactly what the built one does.
as_user torvanel-report shaft.json --png installed.png >installed.txt 2>installed.err ||
    fail "the installed torvanel-report failed on a design: $(<installed.err)"
as_user "$built_report" shaft.json --png built.png >built.txt 2>built.err ||
    fail "the built torvanel-report failed on a design: $(<built.err)"
[[ -s installed.txt && ! -s installed.err ]] || fail "the installed report is empty or has messages"
grep -q 'Hz' installed.txt || fail "the installed report shows no frequency"
cmp -s installed.txt built.txt || fail "the installed report differs from the built program's"
cmp -s installed.png built.png || fail "the installed page picture differs from the built program's"
as_user torvanel-report --json shaft.json >installed.json || fail "torvanel-report --json failed"

# The window's --version needs no display on the offscreen platform. A window without a command
# line would open and wait instead, hence the time limit.
if output=$(as_user QT_QPA_PLATFORM=offscreen timeout 60 torvanel --version 2>window.err); then
    grep -qix "torvanel $version" <<<"$output" || fail "torvanel --version printed \"$output\""
else
    fail "torvanel --version failed or did not end within 60 s (status $?): $(<window.err)"
fi

# Desktop integration and manual pages where the system looks for them.
entry=/usr/share/applications/$app_id.desktop
desktop-file-validate "$entry" || fail "the installed desktop entry is not valid"
[[ -f /usr/share/icons/hicolor/scalable/apps/$app_id.svg ]] || fail "no icon for Icon=$app_id"
[[ -f /usr/share/metainfo/$app_id.metainfo.xml ]] || fail "no AppStream metadata"
for page in torvanel torvanel-report; do
    [[ $(as_user man -w "$page") == /usr/share/man/man1/$page.1.gz ]] || fail "man does not find $page(1)"
    shown=$(as_user MANWIDTH=80 man -P cat "$page" 2>/dev/null || true)
    grep -q "^NAME" <<<"$shown" || fail "man $page shows nothing"
    # Under a German locale man shows the German page.
    [[ $(as_user env LC_ALL=de_DE.UTF-8 man -w "$page") == /usr/share/man/de/man1/$page.1.gz ]] ||
        fail "man does not find the German $page(1) under a German locale"
done

# Remove it and look for anything left: every path the package listed that the system did not
# have before must be gone, and dpkg must have forgotten the package.
mapfile -t listed < <(dpkg -L torvanel)
cd /
if ! "${apt_get[@]}" remove torvanel >"$work/remove.log" 2>&1; then
    cat "$work/remove.log"
    echo "FAIL: apt-get remove torvanel failed"
    exit 1
fi
installed=0
state=$(dpkg-query -W -f='${db:Status-Status}' torvanel 2>/dev/null || true)
[[ -z $state || $state == not-installed ]] || fail "dpkg still knows torvanel as \"$state\""
left=0
for path in "${listed[@]}"; do
    [[ $path == /. ]] && continue
    [[ -n ${existed_before[$path]:-} ]] && continue
    if [[ -e $path || -L $path ]]; then
        fail "left behind: $path"
        left=1
    fi
done
((left)) || echo "removed: none of the ${#listed[@]} paths the package listed is left behind"

((status == 0)) && echo "package installed, run and removed cleanly"
exit "$status"
