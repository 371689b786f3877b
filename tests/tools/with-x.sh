#!/usr/bin/env bash
# with-x.sh COMMAND [ARGS...]
#
# Runs COMMAND on a display of its own: starts Xvfb on a free display (Xvfb picks it through
# -displayfd, so parallel runs do not collide) and openbox as its window manager, runs the
# command with DISPLAY set and QT_QPA_PLATFORM=xcb, then stops both by their process ids.
# The exit status is the command's. Screen size: ORV_X_SCREEN (default 1280x1024x24).
set -u

if [ "$#" -eq 0 ]; then
    echo "usage: with-x.sh COMMAND [ARGS...]" >&2
    exit 2
fi
for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "with-x.sh: $tool is missing (packages xvfb, openbox, x11-utils)" >&2
        exit 2
    fi
done

workdir=$(mktemp -d "${TMPDIR:-/tmp}/with-x.XXXXXX")
xvfb_pid=
wm_pid=

cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null; wait "$wm_pid" 2>/dev/null; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    rm -rf "$workdir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkfifo "$workdir/displayfd"
Xvfb -displayfd 3 -screen 0 "${ORV_X_SCREEN:-1280x1024x24}" -nolisten tcp \
    3>"$workdir/displayfd" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!

display=
if ! read -r -t 20 display <"$workdir/displayfd" || [ -z "$display" ]; then
    echo "with-x.sh: Xvfb did not start" >&2
    cat "$workdir/xvfb.log" >&2
    exit 2
fi
export DISPLAY=":$display"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is up once it announces itself on the root window.
for _ in $(seq 1 100); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
        break
    fi
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "with-x.sh: openbox did not start" >&2
    cat "$workdir/openbox.log" >&2
    exit 2
fi

"$@"
status=$?
exit "$status"
