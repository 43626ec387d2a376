#!/usr/bin/env bash
# The manual pages render without a warning through groff (-ww: all warnings) and man, carry the
# project's version and their sections, and document exactly the options that the programs'
# --help lists.
set -euo pipefail
man_dir=$1 version=$2 report_program=$3 window_program=$4
export LC_ALL=C.UTF-8 MANWIDTH=80
err=$(mktemp)
trap 'rm -f "$err"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# Long options a page names, one per line; roff comments aside.
page_options() {
    awk '
        /^\.\\"/ { next }
        {
            line = $0
            gsub(/\\-/, "-", line)
            while (match(line, /--[a-z]+(-[a-z]+)*/)) {
                print substr(line, RSTART, RLENGTH)
                line = substr(line, RSTART + RLENGTH)
            }
        }' "$1" | sort -u
}

# Compares the options of a page with those of the program's help text.
compare_options() {
    local page=$1 help=$2 name
    local listed documented
    listed=$(grep -oE -- '--[a-z]+(-[a-z]+)*' <<<"$help" | sort -u || true)
    documented=$(page_options "$page")
    for name in $listed; do
        grep -qx -- "$name" <<<"$documented" ||
            fail "$(basename "$page"): $name is listed by --help but not documented"
    done
    for name in $documented; do
        grep -qx -- "$name" <<<"$listed" ||
            fail "$(basename "$page"): $name is documented but --help does not list it"
    done
}

for page in "$man_dir/torvanel.1" "$man_dir/torvanel-report.1"; do
    name=$(basename "$page" .1)
    warnings=$(groff -man -ww -Tutf8 -z "$page" 2>&1) || fail "groff fails on $page"
    [[ -z $warnings ]] || fail "groff warns on $page:"$'\n'"$warnings"
    rendered=$(man --warnings=w -l "$page" 2>"$err" || true)
    warnings=$(<"$err")
    [[ -z $warnings ]] || fail "man warns on $page:"$'\n'"$warnings"
    grep -q "^${name^^}(1) " <<<"$rendered" || fail "man does not render $page"

    grep -qx "\.TH ${name^^} 1 [0-9-]* \"Torvanel $version\" \"User Commands\"" "$page" ||
        fail "$page: the title line does not name Torvanel $version"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES "SEE ALSO"; do
        grep -qx "\.SH \"\?$section\"\?" "$page" || fail "$page: no section $section"
    done
done
grep -qx '\.SH "\?INPUT FORMAT"\?' "$man_dir/torvanel-report.1" ||
    fail "torvanel-report.1: no section INPUT FORMAT"
grep -qx '\.SH "\?OPTIONS"\?' "$man_dir/torvanel-report.1" ||
    fail "torvanel-report.1: no section OPTIONS"

compare_options "$man_dir/torvanel-report.1" "$("$report_program" --help)"

# The window's help needs no display; a window without a command line would open instead and
# wait, so it is given a few seconds. Then every option of its page must still be pending.
if window_help=$(QT_QPA_PLATFORM=offscreen timeout 15 "$window_program" --help 2>/dev/null); then
    compare_options "$man_dir/torvanel.1" "$window_help"
else
    echo "note: torvanel --help did not answer: the window has no command line yet"
    compare_options "$man_dir/torvanel.1" ""
fi

((status == 0)) && echo "manual pages: no warnings, version $version, options as --help lists them"
exit "$status"
