#!/usr/bin/env bash
# Builds the Debian package from a copy of the source tree as Debian builds it
# (dpkg-buildpackage, the tests left out to save time), checks it with lintian (no error and no
# warning), finds every file where the desktop looks for it, and, when running as root, installs
# it with apt-get as a user does and removes it again.
#   check-debian-package.sh SOURCE_DIR PROGRAM:ID...
set -euo pipefail

source_dir=$1
shift
scratch=$(mktemp -d)
installed_here=
cleanup() {
    if [ -n "$installed_here" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq orvello \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The tree as a fresh clone has it (with the work tree's changes), without build folders.
tree=$scratch/orvello
mkdir "$tree"
if git -C "$source_dir" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        (cd "$source_dir" && tar --null -T - -cf -) | tar -x -C "$tree"
else
    tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -x -C "$tree"
fi

(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -us -uc -b >"$scratch/build.log" 2>&1) ||
    { tail -n 60 "$scratch/build.log"; exit 1; }
deb=$(ls "$scratch"/orvello_*.deb)
echo "package: $(basename "$deb")"

# Informational and pedantic tags are shown; errors and warnings fail the test.
lintian_status=0
lintian --info --pedantic --fail-on error,warning "$scratch"/orvello_*.changes \
    >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ $lintian_status -eq 0 ] || fail "lintian found errors or warnings (status $lintian_status)"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins \
    fonts-ipafont-gothic qt6-translations-l10n; do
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
        # The file manager passes the file to open.
        grep -qx "Exec=$program %f" "$desktop" || fail "$id.desktop does not start $program %f"
        grep -q "^MimeType=" "$desktop" || fail "$id.desktop names no MIME type"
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

    for page in man/man1/$program.1.gz man/ja/man1/$program.1.gz; do
        [ -f "$share/$page" ] || fail "$program: no manual page usr/share/$page"
    done

    svg=$share/icons/hicolor/scalable/apps/$id.svg
    if [ -f "$svg" ]; then
        python3 -c 'import sys, xml.etree.ElementTree as E
sys.exit(E.parse(sys.argv[1]).getroot().tag != "{http://www.w3.org/2000/svg}svg")' "$svg" ||
            fail "$id.svg is not an SVG picture"
    else
        fail "$program: no icon usr/share/icons/hicolor/scalable/apps/$id.svg"
    fi
    # Every hicolor size from 16 to 256, each a PNG of its size.
    for px in 16 22 24 32 48 64 128 256; do
        png=$share/icons/hicolor/${px}x${px}/apps/$id.png
        if [ -f "$png" ]; then
            size=$(identify -format '%m %wx%h' "$png")
            [ "$size" = "PNG ${px}x${px}" ] || fail "${px}x${px}/$id.png is $size"
        else
            fail "$program: no icon usr/share/icons/hicolor/${px}x${px}/apps/$id.png"
        fi
    done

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
[ -f "$share/doc/orvello/copyright" ] || fail "no usr/share/doc/orvello/copyright"
if [ $failures -ne 0 ]; then
    echo "files in the package:"
    (cd "$root" && find . -type f | sort)
    exit 1
fi
echo "ok: $(cd "$root" && find . -type f | wc -l) files where the desktop expects them"

# Installed and removed again as a user does it, where this machine lets the test do that.
if [ "$(id -u)" -ne 0 ]; then
    echo "install check left out: needs root"
    exit 0
fi
if dpkg-query -W -f='${Status}' orvello 2>/dev/null | grep -q 'install ok installed'; then
    echo "install check left out: orvello is installed on this machine and stays as it is"
    exit 0
fi
installed_here=yes
cp "$deb" "$scratch/install.deb"
chmod 644 "$scratch/install.deb"
chmod 755 "$scratch"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq \
    "$scratch/install.deb" >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; exit 1; }
version=$(LANG=C.UTF-8 /usr/bin/orvello --version)
[ "$version" = "orvello version 1.11.0" ] || fail "installed orvello --version: $version"
LANG=C.UTF-8 /usr/bin/kardo --version | grep -q '^kardo version ' || fail "kardo --version"
man -w orvello >/dev/null 2>&1 || fail "man finds no page for orvello"
# The package's triggers updated the desktop's caches.
if [ -f /usr/share/applications/mimeinfo.cache ]; then
    grep -q '^application/x-orvello-quiz=.*org\.orvello\.Orvello\.desktop' \
        /usr/share/applications/mimeinfo.cache || fail "the desktop database lists no player"
fi
grep -q ':application/x-orvello-quiz:\*\.orv$' /usr/share/mime/globs2 ||
    fail "the installed MIME database has no glob *.orv"

DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq orvello \
    >"$scratch/apt.log" 2>&1 || { cat "$scratch/apt.log"; exit 1; }
installed_here=
for gone in /usr/bin/orvello /usr/bin/kardo /usr/share/applications/org.orvello.Orvello.desktop \
    /usr/share/doc/orvello; do
    [ ! -e "$gone" ] || fail "left after removal: $gone"
done
if [ -f /usr/share/applications/mimeinfo.cache ]; then
    ! grep -q 'org\.orvello\.' /usr/share/applications/mimeinfo.cache ||
        fail "the desktop database still lists the programs after removal"
fi
[ $failures -eq 0 ] || exit 1
echo "ok: installed with apt-get, run, and removed again"
