#!/usr/bin/env bash
# Validates the desktop entries and the AppStream metainfo as the desktop's tools read them.
#   check-desktop-files.sh entries  FILE.desktop...
#   check-desktop-files.sh metainfo FILE.metainfo.xml...
#   check-desktop-files.sh mime     FILE.xml     (the type of quiz files and its glob)
set -euo pipefail

what=$1
shift
case "$what" in
entries)
    for f in "$@"; do
        # Hints and warnings count too: a clean entry makes the validator print nothing.
        if ! out=$(desktop-file-validate "$f" 2>&1) || [ -n "$out" ]; then
            echo "$out"
            exit 1
        fi
        grep -q '^Name\[ja\]=' "$f" || { echo "$f: no Japanese name"; exit 1; }
        grep -q '^Comment\[ja\]=' "$f" || { echo "$f: no Japanese comment"; exit 1; }
    done
    ;;
metainfo)
    appstreamcli validate --no-net "$@"
    ;;
mime)
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir -p "$scratch/mime/packages"
    cp "$@" "$scratch/mime/packages/"
    XDG_DATA_DIRS="$scratch" update-mime-database "$scratch/mime"
    grep -qx '50:application/x-orvello-quiz:\*\.orv' "$scratch/mime/globs2" ||
        { echo "no glob *.orv in:"; cat "$scratch/mime/globs2"; exit 1; }
    grep -qx 'application/x-orvello-quiz text/plain' "$scratch/mime/subclasses" ||
        { echo "quiz files are not a kind of text/plain"; exit 1; }
    ;;
*)
    echo "usage: $0 entries|metainfo|mime FILE..." >&2
    exit 2
    ;;
esac
echo "ok: $what"
