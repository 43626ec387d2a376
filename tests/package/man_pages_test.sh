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

# Every page in English and in German (man/de, which man shows under a German locale), each
# with its language's title and section names, as they appear rendered.
declare -A suite=([en]="User Commands" [de]="Benutzerbefehle")
declare -A folder=([en]="$man_dir" [de]="$man_dir/de")
declare -A sections=(
    [en]="NAME|SYNOPSIS|DESCRIPTION|EXIT STATUS|EXAMPLES|SEE ALSO"
    [de]="BEZEICHNUNG|ÜBERSICHT|BESCHREIBUNG|EXIT-STATUS|BEISPIELE|SIEHE AUCH"
)
declare -A report_sections=([en]="INPUT FORMAT|OPTIONS" [de]="EINGABEFORMAT|OPTIONEN")

# The window's help needs no display; a window without a command line would open instead and
# wait, so it is given a few seconds. Then every option of its page must still be pending.
if ! window_help=$(QT_QPA_PLATFORM=offscreen timeout 15 "$window_program" --help 2>/dev/null); then
    echo "note: torvanel --help did not answer: the window has no command line yet"
    window_help=""
fi
report_help=$("$report_program" --help)

for language in en de; do
    for page in "${folder[$language]}/torvanel.1" "${folder[$language]}/torvanel-report.1"; do
        [[ -f $page ]] || { fail "no page $page"; continue; }
        name=$(basename "$page" .1)
        warnings=$(groff -man -ww -Tutf8 -z "$page" 2>&1) || fail "groff fails on $page"
        [[ -z $warnings ]] || fail "groff warns on $page:"$'\n'"$warnings"
        rendered=$(man --warnings=w -l "$page" 2>"$err" || true)
        warnings=$(<"$err")
        [[ -z $warnings ]] || fail "man warns on $page:"$'\n'"$warnings"
        grep -q "^${name^^}(1) " <<<"$rendered" || fail "man does not render $page"

        grep -qx "\.TH ${name^^} 1 [0-9-]* \"Torvanel $version\" \"${suite[$language]}\"" "$page" ||
            fail "$page: the title line does not name Torvanel $version and ${suite[$language]}"
        wanted=${sections[$language]}
        [[ $name == torvanel-report ]] && wanted+="|${report_sections[$language]}"
        IFS='|' read -r -a wanted_list <<<"$wanted"
        for section in "${wanted_list[@]}"; do
            grep -qx "$section" <<<"$rendered" || fail "$page: no section $section"
        done
        # Plain ASCII source: non-ASCII letters as groff escapes, which every groff reads alike.
        if LC_ALL=C grep -n '[^ -~]' "$page"; then fail "$page: characters outside ASCII"; fi

        if [[ $name == torvanel-report ]]; then
            compare_options "$page" "$report_help"
        else
            compare_options "$page" "$window_help"
        fi
    done
done

((status == 0)) &&
    echo "manual pages, English and German: no warnings, version $version, options as --help lists them"
exit "$status"
