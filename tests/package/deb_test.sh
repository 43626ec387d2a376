#!/usr/bin/env bash
# Builds the Debian package with CPack into a folder of its own and checks it as a machine
# without the build tools would meet it: control fields, the exact file list with owners and
# modes, a Depends field that names the package of every library the programs link, nothing
# that points into the source or build tree, and the same files as `cmake --install`.
set -euo pipefail
build_dir=$1 out_dir=$2 source_dir=$3 app_id=$4 version=$5
status=0
fail() { echo "FAIL: $*"; status=1; }

# One package build at a time in this folder.
mkdir -p "$(dirname "$out_dir")"
exec 9>"$out_dir.lock"
flock -w 600 9 || { echo "FAIL: another run holds $out_dir.lock"; exit 1; }
rm -rf "$out_dir"
mkdir -p "$out_dir"

arch=$(dpkg --print-architecture)
deb=$out_dir/torvanel_${version}_$arch.deb
if ! (cd "$build_dir" && cpack -G DEB -B "$out_dir") >"$out_dir/cpack.log" 2>&1; then
    cat "$out_dir/cpack.log"
    echo "FAIL: cpack could not build the package"
    exit 1
fi
[[ -f $deb ]] || { cat "$out_dir/cpack.log"; echo "FAIL: cpack wrote no $deb"; exit 1; }
echo "built $deb"

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == torvanel ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version), expected $version"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture: $(field Architecture)"
[[ $(field Section) == science ]] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<\>]+\ \<[^@\<\>]+@[^@\<\>]+\>$ ]] ||
    fail "Maintainer is not \"Name <address>\": $(field Maintainer)"
description=$(field Description)
summary=$(head -n1 <<<"$description")
[[ -n $summary && ${#summary} -le 80 ]] || fail "the summary line is empty or too long: $summary"
(($(wc -l <<<"$description") >= 3)) || fail "no long description"
control=$(dpkg-deb --info "$deb" control)
if grep -qi 'licen[cs]e' <<<"$control"; then fail "the control file states a licence"; fi

# Depends: the libraries dpkg-shlibdeps found, the fonts, the German translations of Qt and of
# the C library, and nothing that only building needs.
depends=$(field Depends)
echo "Depends: $depends"
depends_names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | sort -u)
for name in fonts-liberation qt6-translations-l10n libc-l10n libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -qx "$name" <<<"$depends_names" || fail "Depends does not name $name"
done
if grep -E -- '-dev$|^(cmake|gcc|g\+\+|clang.*|build-essential)$' <<<"$depends_names"; then
    fail "Depends names build tools"
fi

# The exact file list, owned by root, with the modes Debian expects.
listing=$(dpkg-deb --contents "$deb")
files=$(awk '$1 !~ /^d/ { print $6 }' <<<"$listing" | sort)
expected=$(sort <<EOF_FILES
./usr/bin/torvanel
./usr/bin/torvanel-report
./usr/share/applications/$app_id.desktop
./usr/share/icons/hicolor/scalable/apps/$app_id.svg
./usr/share/man/de/man1/torvanel-report.1.gz
./usr/share/man/de/man1/torvanel.1.gz
./usr/share/man/man1/torvanel-report.1.gz
./usr/share/man/man1/torvanel.1.gz
./usr/share/metainfo/$app_id.metainfo.xml
EOF_FILES
)
[[ $files == "$expected" ]] ||
    fail "the package holds other files than expected:"$'\n'"$(diff <(echo "$expected") <(echo "$files") || true)"
while read -r mode owner _ _ _ path; do
    case $mode:$path in
        d*) want=drwxr-xr-x ;;
        *:./usr/bin/*) want=-rwxr-xr-x ;;
        *) want=-rw-r--r-- ;;
    esac
    [[ $mode == "$want" ]] || fail "$path has mode $mode, expected $want"
    [[ $owner == root/root ]] || fail "$path belongs to $owner"
done <<<"$listing"

root=$out_dir/root
dpkg-deb --extract "$deb" "$root"

# Every library a program links directly comes from a package that Depends names, so apt-get
# brings it onto a machine that has never built Torvanel.
for program in torvanel torvanel-report; do
    binary=$root/usr/bin/$program
    [[ $(file "$binary") == *", stripped"* ]] || fail "$program is not stripped"
    dynamic=$(readelf -d "$binary")
    resolved=$(ldd "$binary")
    if grep -Eq 'RPATH|RUNPATH' <<<"$dynamic"; then fail "$program carries a library search path"; fi
    for soname in $(sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' <<<"$dynamic"); do
        # The library the dynamic loader would take, and the package that owns its file.
        path=$(awk -v so="$soname" '$1 == so && $2 == "=>" { print $3 }' <<<"$resolved")
        [[ -n $path ]] || { fail "$program needs $soname, which this machine cannot find"; continue; }
        owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null || dpkg -S "$path" 2>/dev/null || true)
        owner=${owner%%:*}
        [[ -n $owner ]] || { fail "$program needs $soname ($path), which no package owns"; continue; }
        grep -qx "$owner" <<<"$depends_names" ||
            fail "$program needs $soname from $owner, which Depends does not name"
        echo "$program: $soname from $owner"
    done
done

# Nothing installed refers to the source or the build tree.
if grep -rlF -e "$source_dir" -e "$build_dir" "$root"; then
    fail "installed files name the source or build folder"
fi

# The installed desktop files fit together: entry, icon and metadata under one id.
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop entry"
tree_report=$(appstreamcli validate-tree --no-net --no-color "$root" 2>&1) || true
echo "$tree_report"
grep -q 'Validation was successful' <<<"$tree_report" || fail "appstreamcli rejects the installed tree"
if grep -E '^[EW]: ' <<<"$tree_report" >/dev/null; then fail "appstreamcli warns on the installed tree"; fi
for page in man1/torvanel man1/torvanel-report de/man1/torvanel de/man1/torvanel-report; do
    warnings=$(zcat "$root/usr/share/man/$page.1.gz" | LC_ALL=C.UTF-8 groff -man -ww -Tutf8 -z 2>&1)
    [[ -z $warnings ]] || fail "the installed page $page.1.gz: $warnings"
done

# `cmake --install` puts the same files in place (the programs unstripped).
stage=$out_dir/cmake-install
DESTDIR=$stage cmake --install "$build_dir" --prefix /usr >"$out_dir/cmake-install.log"
installed=$(cd "$stage" && find . -type f | sort)
[[ $installed == "$expected" ]] ||
    fail "cmake --install puts other files in place:"$'\n'"$(diff <(echo "$expected") <(echo "$installed") || true)"
for path in $expected; do
    [[ $path == ./usr/bin/* ]] && continue
    cmp -s "$stage/$path" "$root/$path" || fail "$path differs between cmake --install and the package"
done

((status == 0)) && echo "package $deb: control fields, files and dependencies as expected"
exit "$status"
