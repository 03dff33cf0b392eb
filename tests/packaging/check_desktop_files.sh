#!/usr/bin/env bash
# The desktop integration files validate and agree with each other: the desktop file
# (desktop-file-validate), the AppStream metadata (appstreamcli, offline) and the capture
# file type (xmllint, then update-mime-database on a scratch database, which must map
# *.osc and the file's magic word to the type). The desktop file names the icon the build
# drew, the type the MIME file defines and the program's user directory; the metadata
# launches the desktop file. A validator that is not installed is skipped; with none of
# them the whole check is skipped (exit 77).
# Usage: check_desktop_files.sh PACKAGING_DIR APP_ID [ICON_DIR]
set -uo pipefail
dir=${1:?usage: check_desktop_files.sh PACKAGING_DIR APP_ID [ICON_DIR]}
id=${2:?usage: check_desktop_files.sh PACKAGING_DIR APP_ID [ICON_DIR]}
icons=${3:-}
desktop=$dir/$id.desktop
metainfo=$dir/$id.metainfo.xml
mime=$dir/$id.mime.xml
type=application/x-norvi-capture

faults=0
fault() { echo "FAULT: $*"; faults=$((faults + 1)); }
ran=0
have() { command -v "$1" >/dev/null; }

# key KEY: the value of KEY in the desktop file's main group.
key() { sed -n "/^\[Desktop Entry\]/,/^\[/{s/^$1=//p}" "$desktop" | head -n 1; }

if have desktop-file-validate; then
    ran=$((ran + 1))
    echo "== desktop-file-validate $id.desktop"
    out=$(desktop-file-validate "$desktop" 2>&1); status=$?
    [ -n "$out" ] && echo "$out"
    if [ $status -ne 0 ] || grep -q 'error:' <<<"$out"; then fault "desktop-file-validate reports errors"; fi
else
    echo "skipped: desktop-file-validate is not installed (desktop-file-utils)"
fi

if have appstreamcli; then
    ran=$((ran + 1))
    echo "== appstreamcli validate --no-net $id.metainfo.xml"
    out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1); status=$?
    echo "$out"
    if [ $status -ne 0 ] || grep -q '^E:' <<<"$out"; then fault "appstreamcli reports errors"; fi
else
    echo "skipped: appstreamcli is not installed (appstream)"
fi

if have xmllint && have update-mime-database; then
    ran=$((ran + 1))
    echo "== xmllint and update-mime-database $id.mime.xml"
    xmllint --noout "$mime" || fault "the MIME file is not well-formed XML"
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/norvi-mime.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    db=$scratch/mime
    mkdir -p "$db/packages"
    cp "$mime" "$db/packages/"
    # In the search path, so that it does not note that it is not.
    out=$(XDG_DATA_DIRS=$scratch update-mime-database "$db" 2>&1) || fault "update-mime-database failed"
    [ -n "$out" ] && { echo "$out"; fault "update-mime-database complains"; }
    grep -qx "50:$type:\*\.osc" "$db/globs2" || fault "*.osc is not mapped to $type"
    grep -q "$type" "$db/magic" || fault "no magic rule for $type"
    grep -qx "$type" "$db/types" || fault "$type is not in the database's types"
else
    echo "skipped: xmllint or update-mime-database is not installed (libxml2-utils, shared-mime-info)"
fi

if [ $ran -eq 0 ]; then
    echo "no validator installed: skipped"
    exit 77
fi

# The files agree with each other, whatever validators there are.
[ "$(key Icon)" = "$id" ] || fault "the desktop file's Icon is '$(key Icon)', not $id"
[ "$(key MimeType)" = "$type;" ] || fault "the desktop file's MimeType is '$(key MimeType)', not $type;"
grep -q "type=\"$type\"" "$mime" || fault "the MIME file does not define $type"
[[ $(key Exec) == "NorviOscillograph --user-dir %f" ]] || fault "the desktop file's Exec is '$(key Exec)'"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fault "the metadata does not launch $id.desktop"
grep -q "<id>$id</id>" "$metainfo" || fault "the metadata's id is not $id"
if [ -n "$icons" ]; then
    for icon in scalable/apps/$id.svg 16x16/apps/$id.png 48x48/apps/$id.png 256x256/apps/$id.png; do
        [ -s "$icons/hicolor/$icon" ] || fault "the build drew no icon $icon"
    done
fi

if [ $faults -ne 0 ]; then
    echo "$faults fault(s)"
    exit 1
fi
echo "the desktop files validate and agree"
