#!/usr/bin/env bash
# A program's --help and the OPTIONS section of its manual page name the same options.
# Usage: check_man_options.sh PROGRAM MANPAGE
set -euo pipefail
program=${1:?usage: check_man_options.sh PROGRAM MANPAGE}
page=${2:?usage: check_man_options.sh PROGRAM MANPAGE}

# Long options of a text, one per line, sorted.
options() { grep -o -- '--[a-z][a-z0-9-]*[a-z0-9]' | sort -u; }

help=$("$program" --help | options)
# roff writes a hyphen as \-; the section runs from .SH OPTIONS to the next .SH.
man=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | sed 's/\\-/-/g' | options)
[ -n "$help" ] || { echo "$program --help names no option"; exit 1; }
if [ "$help" != "$man" ]; then
    echo "--help and $(basename "$page") differ (< only in --help, > only in the manual page):"
    diff <(echo "$help") <(echo "$man") | grep '^[<>]'
    exit 1
fi
echo "$(basename "$program") --help and $(basename "$page") name the same $(wc -l <<<"$help") options"
