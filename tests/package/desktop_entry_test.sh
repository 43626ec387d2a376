#!/usr/bin/env bash
# The desktop entry passes desktop-file-validate without a message (errors, warnings and hints
# alike) and names the program and the icon that the package installs.
set -euo pipefail
res_dir=$1 app_id=$2
entry=$res_dir/$app_id.desktop
status=0
fail() { echo "FAIL: $*"; status=1; }

messages=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate rejects $entry"
[[ -z $messages ]] || fail "desktop-file-validate reports:"$'\n'"$messages"

value() { sed -n "s/^$1=//p" "$entry"; }
[[ $(value Icon) == "$app_id" ]] || fail "Icon=$(value Icon), expected the application id $app_id"
[[ -f $res_dir/$app_id.svg ]] || fail "no icon $app_id.svg beside the entry"
[[ $(value Exec) =~ ^torvanel( %f)?$ ]] || fail "Exec=$(value Exec) does not start torvanel from PATH"
[[ $(value Type) == Application ]] || fail "Type=$(value Type)"
[[ $(value Name) == Torvanel ]] || fail "Name=$(value Name)"
for key in GenericName Comment Keywords; do
    [[ -n $(value "$key") ]] || fail "no English $key"
    [[ -n $(value "$key\\[de\\]") ]] || fail "no German $key[de]"
done

((status == 0)) && echo "desktop entry $entry: valid, icon and program as installed"
exit "$status"
