"""Kills a program with SIGKILL in the middle of a write, at chosen calls: the program runs with
tests/crash/killafter.c preloaded, which counts the calls that change files or folders under the
test's folders and kills the program before the Nth.

A write is first run once whole, to count its calls and to learn its new bytes; then once for
each chosen N, each time from the same files, and after each kill the files are looked at: the
target holds its old bytes (or is absent, when it was) or its new bytes, or else the old bytes are
whole in a file of the kept-copy folder."""

import os
import shutil
import signal
import time
from dataclasses import dataclass
from pathlib import Path

from desktop import TIMEOUT, wait_until

# Kills tried for one write at most: every call when it has fewer, else spread over them all.
MAX_KILLS = 12


def kill_points(total, limit=MAX_KILLS):
    if total <= limit:
        return list(range(1, total + 1))
    step = (total - 1) / (limit - 1)
    return sorted({1 + round(i * step) for i in range(limit)})


@dataclass
class Write:
    """One kind of write: `prepare(folder)` makes its files and gives (target, kept folder);
    `drive(s, folder, process)` starts it in the started program and returns once it is done (or
    the program is gone); `start(s, folder, env)` starts the program."""
    name: str
    prepare: object
    start: object
    drive: object
    known_fault: str = ""  # a fault that is still open: the kills are reported, not failed


def calls_logged(log: Path):
    return log.read_text().splitlines() if log.exists() else []


def settled(log: Path, quiet=0.5):
    """Waits until no call has been logged for a while."""
    last, since = -1, time.monotonic()
    while time.monotonic() - since < quiet:
        now = len(calls_logged(log))
        if now != last:
            last, since = now, time.monotonic()
        time.sleep(0.05)
    return last


def outcome(target: Path, kept: Path, old, new):
    """None when the files are as they may be after a kill, else what is wrong."""
    data = target.read_bytes() if target.is_file() else None
    if data in (old, new):
        return None
    copies = [p for p in kept.iterdir() if p.is_file()] if kept.is_dir() else []
    if old is not None and any(p.read_bytes() == old for p in copies):
        return None
    shown = "absent" if data is None else f"{len(data)} bytes"
    return (f"{target.name} holds {shown} (old {len(old or b'')}, new {len(new)} bytes), and "
            f"no kept copy holds the old bytes ({[p.name for p in copies]})")


# Each kill starts the program anew, some thirty times a test, while the rest of the suite loads
# the machine: the window gets more time to come than elsewhere.
WINDOW_TIMEOUT = 3 * TIMEOUT


class NoWindow(AssertionError):
    """A started program whose window never became visible."""


def wait_for_window(s, what, find, process):
    """The program's windows that `find` returns, or True once the program is gone. On a
    time-out, says what the process was doing and which windows the display had, then fails."""
    try:
        return wait_until(what, lambda: find() or process.poll() is not None, WINDOW_TIMEOUT)
    except AssertionError:
        try:
            status = Path(f"/proc/{process.pid}/status").read_text().splitlines()[:3]
            wchan = Path(f"/proc/{process.pid}/wchan").read_text()
            print(f"process {process.pid}: {status}, waiting in {wchan!r}")
        except OSError as e:
            print(f"process {process.pid}: {e}")
        for wid in s.desktop.windows(visible=False):
            title = s.desktop.title(wid)
            if title:
                print(f"window {wid}: {title!r}")
        raise NoWindow(f"timed out after {WINDOW_TIMEOUT:.0f} s waiting for {what}")


def run_kills(s, write: Write, library: Path):
    """Runs the write whole, then killed at each chosen call. Returns (kills, problems)."""
    base = s.tmp / f"kill-{write.name.replace(' ', '-')}"
    folders = []

    def fresh():
        if base.exists():
            shutil.rmtree(base)
        base.mkdir()
        target, kept = write.prepare(base)
        old = target.read_bytes() if target.is_file() else None
        return target, kept, old

    def run(n, log=None):
        env = {"LD_PRELOAD": str(library), "ORV_KILL_FOLDERS": str(base.resolve()),
               "ORV_KILL_AT": str(n), "XDG_STATE_HOME": str(base / "state")}
        if log:
            env["ORV_KILL_LOG"] = str(log)
        process = write.start(s, base, env)
        folders.append(base)
        try:
            write.drive(s, base, process)
        except NoWindow:
            # Seen about once in a few full runs: the program idle in its event loop, its window
            # made and titled but never shown as mapped. That is not what these tests look at, so
            # the same kill is tried once more on fresh files; a second time fails the test.
            print(f"{write.name}: call {n}: no window came; started again")
            process.kill()
            process.wait()
            fresh()
            if log:
                Path(log).unlink(missing_ok=True)
            process = write.start(s, base, env)
            write.drive(s, base, process)
        return process

    # Whole: the number of calls and the new bytes.
    target, kept, old = fresh()
    log = s.tmp / f"{base.name}.log"
    process = run(0, log)
    total = settled(log)
    new = target.read_bytes() if target.is_file() else None
    assert new is not None and new != old, f"{write.name}: the write left no new bytes"
    assert process.poll() is None or process.returncode == 0, (
        f"{write.name}: the program ended with {process.returncode} without a kill")
    s.processes.stop_all()
    assert total > 0, f"{write.name}: no call was counted"

    kills, problems = 0, []
    for n in kill_points(total):
        target, kept, old = fresh()
        process = run(n)
        wait_until(f"{write.name}: the kill at call {n}", lambda: process.poll() is not None)
        if process.returncode != -signal.SIGKILL:
            problems.append(f"{write.name}: call {n} of {total}: the program ended with "
                            f"{process.returncode}, not by the kill")
            continue
        kills += 1
        wrong = outcome(target, kept, old, new)
        if wrong:
            problems.append(f"{write.name}: killed before call {n} of {total}: {wrong}")
    s.processes.stop_all()
    print(f"{write.name}: {total} calls, {kills} kills")
    return kills, problems


def run_all(s, writes, library: Path):
    assert library.is_file(), f"{library} is not built"
    all_kills, failed = 0, []
    for write in writes:
        kills, problems = run_kills(s, write, library)
        all_kills += kills
        if problems and write.known_fault:
            print(f"XFAIL {write.name} ({write.known_fault}):\n  " + "\n  ".join(problems))
        elif write.known_fault:
            print(f"XPASS {write.name}: {write.known_fault} is mended, make the row a pass")
        else:
            failed += problems
    print(f"{all_kills} kills tried")
    assert not failed, "\n".join(failed)
