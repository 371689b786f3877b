#!/usr/bin/env bash
# Builds the .deb with CPack, unpacks it into a scratch root with dpkg -x and finds every file
# where the desktop looks for it.
#   check-deb.sh BUILD_DIR PROGRAM:ID...
set -euo pipefail

build=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; exit 1; }
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "expected one .deb: ${debs[*]}"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb")"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 fonts-ipafont-gothic \
    qt6-translations-l10n; do
    grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

root=$scratch/root
dpkg -x "$deb" "$root"
share=$root/usr/share

for entry in "$@"; do
    program=${entry%%:*}
    id=${entry#*:}
    bin=$root/usr/bin/$program
    [ -x "$bin" ] || fail "$program: no executable usr/bin/$program"
    if [ -x "$bin" ] && ldd "$bin" | grep -q 'not found'; then
        fail "$program: libraries not found: $(ldd "$bin" | grep 'not found' | tr -s ' \t' ' ')"
    fi

    desktop=$share/applications/$id.desktop
    if [ -f "$desktop" ]; then
        out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "$id.desktop: $out"
        grep -qx "Exec=$program" "$desktop" || fail "$id.desktop does not start $program"
        grep -qx "Icon=$id" "$desktop" || fail "$id.desktop does not name the icon $id"
        # On X11 the desktop ties a window to its entry by the window's class, the program name.
        grep -qx "StartupWMClass=$program" "$desktop" || fail "$id.desktop: no StartupWMClass"
    else
        fail "$program: no desktop entry usr/share/applications/$id.desktop"
    fi

    metainfo=$share/metainfo/$id.metainfo.xml
    if [ -f "$metainfo" ]; then
        appstreamcli validate --no-net "$metainfo" >"$scratch/as.log" 2>&1 ||
            fail "$id.metainfo.xml: $(cat "$scratch/as.log")"
        grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
            fail "$id.metainfo.xml does not launch $id.desktop"
    else
        fail "$program: no metainfo usr/share/metainfo/$id.metainfo.xml"
    fi

    svg=$share/icons/hicolor/scalable/apps/$id.svg
    if [ -f "$svg" ]; then
        python3 -c 'import sys, xml.etree.ElementTree as E
sys.exit(E.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$svg" ||
            fail "$id.svg is not an SVG picture"
    else
        fail "$program: no icon usr/share/icons/hicolor/scalable/apps/$id.svg"
    fi
    png=$share/icons/hicolor/32x32/apps/$id.png
    if [ -f "$png" ]; then
        size=$(identify -format '%m %wx%h' "$png")
        [ "$size" = "PNG 32x32" ] || fail "$id.png is $size, not a 32x32 PNG"
    else
        fail "$program: no icon usr/share/icons/hicolor/32x32/apps/$id.png"
    fi

    if [ "$program" = orvello ]; then
        mime=$share/mime/packages/$id.xml
        if [ -f "$mime" ]; then
            cp -r "$share/mime" "$scratch/mime"
            XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime"
            grep -q ':application/x-orvello-quiz:\*\.orv$' "$scratch/mime/globs2" ||
                fail "the MIME database has no glob *.orv for quiz files"
        else
            fail "no MIME type usr/share/mime/packages/$id.xml"
        fi
        ls "$share/doc/orvello/examples/"*.orv >/dev/null 2>&1 ||
            fail "no sample quizzes in usr/share/doc/orvello/examples"
    fi
done

if [ $failures -ne 0 ]; then
    echo "files in the package:"
    (cd "$root" && find . -type f | sort)
    exit 1
fi
echo "ok: $(cd "$root" && find . -type f | wc -l) files where the desktop expects them"
