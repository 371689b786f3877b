#!/usr/bin/env bash
# Set-up, build, test and run on a Debian 12 machine.
#   scripts/dev.sh test   install what is missing, build, run every test
#   scripts/dev.sh run    install what is missing, build, start the player on the sample quizzes
#   scripts/dev.sh build  install what is missing and build
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build="${ORV_BUILD_DIR:-$here/build}"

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
)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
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
        -DORV_WITH_BENCH=ON
    cmake --build "$build"
}

case "${1:-}" in
build)
    install_missing
    configure_and_build
    ;;
test)
    install_missing
    configure_and_build
    QT_QPA_PLATFORM=offscreen ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
    ;;
run)
    install_missing
    configure_and_build
    cd "$here/examples"
    exec "$build/player/orvello"
    ;;
*)
    echo "usage: $0 test|run|build" >&2
    exit 2
    ;;
esac
