#!/usr/bin/env bash
# Set-up, build, test and run on a Debian 12 machine.
#   scripts/dev.sh test   install what is missing, build, run every test
#   scripts/dev.sh run    install what the programs need, build, start the player on a scratch
#                         copy of the sample quizzes beside a link to the built editor (F5)
#   scripts/dev.sh run kardo [FILE]   the same for the editor
#   scripts/dev.sh build  install what is missing and build
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="${ORV_BUILD_DIR:-$here/build}"

# What building and running the programs needs.
run_packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-translations-l10n
    libxcb1-dev fonts-ipafont-gothic fonts-noto-cjk
)

# What the tests, the benchmarks and the Debian package need besides.
packages=(
    g++ clang libclang-rt-14-dev cmake ninja-build pkg-config python3 clang-format
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 qt6-translations-l10n
    fonts-ipafont-gothic fonts-noto-cjk
    xvfb xauth openbox xdotool x11-utils imagemagick
    libbenchmark-dev hyperfine poppler-utils
    cups cups-client cups-filters printer-driver-cups-pdf
    desktop-file-utils appstream dpkg-dev file shared-mime-info
    python3-gi gir1.2-atspi-2.0 at-spi2-core dbus-daemon
    bubblewrap xclip python3-xlib
    fcitx5 fcitx5-anthy fcitx5-frontend-qt6
    debhelper lintian libglib2.0-bin autopkgtest
    strace e2fsprogs util-linux
)

install_missing() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
}

configure_and_build() {
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_WERROR=ON \
        -DORV_WITH_TESTS=ON -DORV_WITH_BENCH=ON
    cmake --build "$build"
}

# The programs only, without the tests and benchmarks; a build folder that the tests already
# configured is built as it is.
build_programs() {
    if [ -f "$build/CMakeCache.txt" ]; then
        cmake --build "$build" --target orvello kardo
    else
        cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DORV_WITH_TESTS=OFF -DORV_WITH_BENCH=OFF
        cmake --build "$build"
    fi
}

# A scratch copy of the sample quizzes with a link to the built editor, so that the player's
# F5 (which starts the editor from the folder it shows) works. Quizzes already there are kept.
prepare_try_folder() {
    try="$build/try"
    mkdir -p "$try"
    cp -n "$here"/examples/*.orv "$try/"
    ln -sfn "$build/editor/kardo" "$try/kardo"
}

case "${1:-}" in
build)
    install_missing "${run_packages[@]}" "${packages[@]}"
    configure_and_build
    ;;
test)
    install_missing "${run_packages[@]}" "${packages[@]}"
    configure_and_build
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
run)
    install_missing "${run_packages[@]}"
    build_programs
    prepare_try_folder
    if [ "${2:-}" = kardo ]; then
        # A file named from here is opened from here, although kardo starts in the scratch folder.
        args=()
        for a in "${@:3}"; do
            case "$a" in -*) args+=("$a") ;; *) args+=("$(realpath -m -- "$a")") ;; esac
        done
        echo "kardo を $try で起動します。 / Starting kardo in $try."
        cd "$try"
        exec "$build/editor/kardo" "${args[@]}"
    fi
    echo "orvello を問題の例のコピー（$try）で起動します。F5 でそこにある kardo が起動します。"
    echo "Starting orvello on a copy of the sample quizzes in $try; F5 starts kardo from there."
    cd "$try"
    exec "$build/player/orvello"
    ;;
*)
    echo "usage: $0 test|run [kardo [FILE]]|build" >&2
    exit 2
    ;;
esac
