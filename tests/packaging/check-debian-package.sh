#!/usr/bin/env bash
# Builds the Debian source and binary packages from a copy of the source tree as Debian builds
# them (dpkg-buildpackage, the tests left out to save time), in a tree where build folders of
# the README's commands and debhelper's lie about, as on a developer's machine: the source
# package must hold none of them, and afterwards git must see nothing new. Checks both packages
# with lintian --pedantic (no error and no warning beyond those that
# debian/source/lintian-overrides explains), finds every file where the desktop looks for it,
# and, when running as root, installs the package with apt-get as a user does, runs its
# autopkgtest (debian/tests) against it with autopkgtest's null runner, and removes it again.
# Runs that install hold a lock, so two at a time on one machine wait for each other.
#   check-debian-package.sh SOURCE_DIR PROGRAM:ID...
set -euo pipefail

source_dir=$1
shift
scratch=$(mktemp -d)
installed_here=
cleanup() {
    if [ -n "$installed_here" ]; then
        # A stop in the middle of apt-get leaves dpkg interrupted, and apt then refuses to remove
        # anything until the interrupted work is finished; dpkg itself does not wait for the lock
        # that the stopped one may still hold for a moment.
        for _ in $(seq 60); do
            DEBIAN_FRONTEND=noninteractive dpkg --configure -a >/dev/null 2>&1 && break
            sleep 1
        done
        DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq orvello \
            >/dev/null 2>&1 || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
# A test stopped from outside (CTest's timeout, Ctrl+C) removes the package too: the signal ends
# the script through exit, which runs the EXIT trap.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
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

# What a developer's tree holds besides: build folders with a CMake cache, an absolute link and
# build output. git sees the copy as a fresh clone does.
git -C "$tree" init -q
git -C "$tree" add -A
git -C "$tree" -c user.name=test -c user.email=test@example.org commit -q -m tree
for folder in build build-sanitizers obj-x86_64-linux-gnu; do
    mkdir -p "$tree/$folder/CMakeFiles"
    echo "CMAKE_HOME_DIRECTORY:INTERNAL=$tree" >"$tree/$folder/CMakeCache.txt"
    ln -s /usr/bin/env "$tree/$folder/absolute-link"
    head -c 4096 /dev/urandom >"$tree/$folder/CMakeFiles/object.o"
done

(cd "$tree" && DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
    dpkg-buildpackage -us -uc >"$scratch/build.log" 2>&1) ||
    { tail -n 60 "$scratch/build.log"; exit 1; }
deb=$(ls "$scratch"/orvello_*.deb)
tarball=$(ls "$scratch"/orvello_*.tar.*)
echo "packages: $(basename "$deb"), $(basename "$tarball") ($(du -k "$tarball" | cut -f1) KiB)"

# The source package holds the sources: no build folder, and nothing that git does not track.
tar -tf "$tarball" | sed 's|^[^/]*/||; /^$/d; /\/$/d' | sort >"$scratch/source-files"
git -C "$tree" ls-files | sort >"$scratch/tracked-files"
extra=$(comm -23 "$scratch/source-files" "$scratch/tracked-files")
[ -z "$extra" ] || fail "the source package holds files that are not sources: $(head -n 5 <<<"$extra")"
# What the build left in the tree is ignored by git.
untracked=$(git -C "$tree" status --porcelain --untracked-files=all)
[ -z "$untracked" ] || fail "git sees what the build left: $(head -n 8 <<<"$untracked")"

# Informational and pedantic tags are shown; errors and warnings fail the test unless
# debian/source/lintian-overrides overrides them, each with a comment that says why.
overrides=$tree/debian/source/lintian-overrides
if [ -f "$overrides" ]; then
    awk '/^#/ { reason = 1; next } /^[[:space:]]*$/ { reason = 0; next }
         { if (!reason) { print "no reason given for: " $0; bad = 1 } }
         END { exit bad }' "$overrides" || fail "lintian overrides without a reason"
fi
lintian_status=0
lintian --info --pedantic --fail-on error,warning "$scratch"/orvello_*.changes \
    >"$scratch/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$scratch/lintian.log" || true
[ $lintian_status -eq 0 ] || fail "lintian found errors or warnings (status $lintian_status)"
grep -q '^orvello_.*\.dsc' <(grep -o 'orvello_[^ ]*' "$scratch"/orvello_*.changes) ||
    fail "lintian saw no source package"

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
listed() { grep -Eq "(^|, )$1( |,|$)" <<<"$2"; }
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 fonts-ipafont-gothic; do
    listed "$dep" "$depends" || fail "Depends lacks $dep"
done
# The xcb platform plugin is in libqt6gui6; qt6-qpa-plugins holds only vnc and tuio. The
# programs fall back to Qt's English dialog texts without the translations
# (tests/e2e/player_starts_editor.py).
listed qt6-qpa-plugins "$depends" && fail "Depends names qt6-qpa-plugins"
listed qt6-translations-l10n "$depends" && fail "Depends names qt6-translations-l10n"
listed qt6-translations-l10n "$recommends" || fail "Recommends lacks qt6-translations-l10n"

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
    echo "install check and autopkgtest left out: need root"
    [ "${CI:-}" != true ] || { echo "FAIL: CI runs the install check as root"; exit 1; }
    exit 0
fi
# One installing run at a time on this machine: another engineer's run (or another build tree's)
# waits here instead of finding the package half installed or removing it under it.
exec 9>/run/lock/orvello-debian-package-test.lock
flock -w 1200 9 || { echo "FAIL: another run held the package lock for 20 minutes"; exit 1; }
if dpkg-query -W -f='${Status}' orvello 2>/dev/null | grep -q 'install ok installed'; then
    echo "install check left out: orvello is installed on this machine and stays as it is"
    [ "${CI:-}" != true ] || { echo "FAIL: orvello was installed before the test"; exit 1; }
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

# Debian's own test of the installed package: debian/tests, run by autopkgtest on this machine.
if command -v autopkgtest >/dev/null 2>&1; then
    autopkgtest_status=0
    (cd "$scratch" && autopkgtest --output-dir "$scratch/autopkgtest" "$deb" "$tree/" -- null) \
        >"$scratch/autopkgtest.log" 2>&1 || autopkgtest_status=$?
    if [ $autopkgtest_status -ne 0 ]; then
        tail -n 80 "$scratch/autopkgtest.log"
        fail "autopkgtest failed (status $autopkgtest_status)"
    else
        grep -E '^installed-programs ' "$scratch/autopkgtest.log" || true
    fi
else
    echo "autopkgtest left out: the autopkgtest package is not installed"
    [ "${CI:-}" != true ] || fail "autopkgtest is missing (scripts/dev.sh installs it)"
fi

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
