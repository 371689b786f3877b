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
# Without them the test is skipped (exit 77), saying why, and fails under CI=true.
for tool in Xvfb openbox xprop xdpyinfo; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        if [ "${CI:-}" = true ]; then
            echo "with-x.sh: CI=true and $tool is missing (packages xvfb, openbox, x11-utils)" >&2
            exit 1
        fi
        echo "with-x.sh: skipped: $tool is missing (packages xvfb, openbox, x11-utils)" >&2
        exit 77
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

# Starts Xvfb and waits until it answers; sets display. Xvfb picks a free display itself.
start_server() {
    rm -f "$workdir/displayfd"
    mkfifo "$workdir/displayfd"
    Xvfb -displayfd 3 -screen 0 "${ORV_X_SCREEN:-1280x1024x24}" -nolisten tcp \
        3>"$workdir/displayfd" >"$workdir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    display=
    if ! read -r -t 20 display <"$workdir/displayfd" || [ -z "$display" ]; then
        return 1
    fi
    for _ in $(seq 1 100); do
        if xdpyinfo -display ":$display" >/dev/null 2>&1; then
            # A fresh server has no window manager yet; one that has is not ours.
            if xprop -display ":$display" -root _NET_SUPPORTING_WM_CHECK 2>/dev/null |
                grep -q 'window id'; then
                return 1
            fi
            return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

stop_server() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
    xvfb_pid=
}

# Starts openbox and waits until it announces itself on the root window.
start_wm() {
    openbox --sm-disable >"$workdir/openbox.log" 2>&1 &
    wm_pid=$!
    for _ in $(seq 1 100); do
        if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            return 0
        fi
        kill -0 "$wm_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$wm_pid" 2>/dev/null
    wait "$wm_pid" 2>/dev/null
    wm_pid=
    return 1
}

# Parallel runs share /tmp/.X11-unix; should another server win a race for the display, start
# again on a fresh one.
ready=
for attempt in 1 2 3; do
    if start_server; then
        export DISPLAY=":$display"
        if start_wm; then
            ready=1
            break
        fi
    fi
    echo "with-x.sh: attempt $attempt to start Xvfb and openbox failed" >&2
    cat "$workdir/xvfb.log" "$workdir/openbox.log" >&2 2>/dev/null
    stop_server
done
if [ -z "$ready" ]; then
    echo "with-x.sh: could not start Xvfb with openbox" >&2
    exit 2
fi
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY

"$@"
status=$?
exit "$status"
