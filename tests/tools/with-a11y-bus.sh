#!/usr/bin/env bash
# with-a11y-bus.sh COMMAND [ARGS...]
#
# Runs COMMAND with a session bus of its own and the accessibility bus on it (at-spi2-core's
# launcher), with Qt's accessibility bridge switched on, so that a Qt program's accessibility
# events reach the bridge as they reach a screen reader. Run it on a display (with-x.sh).
# Without dbus-run-session or the launcher the test is skipped (exit 77), and fails under
# CI=true.
set -u

launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-run-session >/dev/null 2>&1 || [ ! -x "$launcher" ]; then
    echo "with-a11y-bus.sh: skipped: needs dbus-run-session (dbus-daemon) and $launcher" \
        "(at-spi2-core)" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
fi

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 ORV_EXPECT_ACCESSIBILITY=1
exec dbus-run-session -- bash -c '
    "$0" &
    launcher_pid=$!
    "$@"
    status=$?
    kill "$launcher_pid" 2>/dev/null
    wait "$launcher_pid" 2>/dev/null
    exit "$status"' "$launcher" "$@"
