#!/usr/bin/env bash
# The AppStream metadata passes `appstreamcli validate --no-net` without errors or warnings
# (infos and pedantic hints are shown, not failed), shares the application id with the desktop
# entry, names the project's version as its newest release and states no project licence.
set -euo pipefail
res_dir=$1 app_id=$2 version=$3
metainfo=$res_dir/$app_id.metainfo.xml
status=0
fail() { echo "FAIL: $*"; status=1; }

report=$(appstreamcli validate --no-net --pedantic --no-color "$metainfo" 2>&1) || true
echo "$report"
grep -E '^[EW]: ' <<<"$report" >/dev/null && fail "appstreamcli reports errors or warnings"
grep -q 'Validation was successful' <<<"$report" || fail "appstreamcli does not accept $metainfo"

xml=$(<"$metainfo")
[[ $xml == *"<id>$app_id</id>"* ]] || fail "the component id is not $app_id"
[[ $xml == *"<launchable type=\"desktop-id\">$app_id.desktop</launchable>"* ]] ||
    fail "the launchable is not the desktop entry $app_id.desktop"
[[ -f $res_dir/$app_id.desktop ]] || fail "no desktop entry $app_id.desktop beside the metadata"
# No licence has been chosen for the program; the metadata's own licence is required by AppStream.
[[ $xml != *"<project_license"* ]] || fail "the metadata states a project licence"
newest=$(grep -o -m1 '<release version="[^"]*" date="[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}"' "$metainfo" || true)
[[ $newest == "<release version=\"$version\" "* ]] ||
    fail "the newest release is \"${newest:-none with a date}\", the project's version is $version"
for tag in name summary; do
    grep -q "<$tag>" "$metainfo" || fail "no English $tag"
    grep -q "<$tag xml:lang=\"de\">" "$metainfo" || fail "no German $tag"
done
grep -q '<p xml:lang="de">' "$metainfo" || fail "no German description"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "no content rating"

((status == 0)) && echo "metadata $metainfo: valid, id $app_id, release $version"
exit "$status"
