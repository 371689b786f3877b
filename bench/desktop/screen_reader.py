#!/usr/bin/python3
"""A screen reader's queries timed end to end, through AT-SPI, on a document of one long line.

    tests/tools/with-x.sh /usr/bin/python3 bench/desktop/screen_reader.py --source . --build build \
        [--megabytes 10] [--rounds 15]

kardo opens a file of one line of --megabytes MB in code page 932 (kanji, CR LF at its end)
through its file name box and F2; its peer, the stock QPlainTextEdit (bench/editor/stockbox, no
wrapping, kardo's font), is given the same text. Both are on the accessibility bus of the run's
own session bus. Each round asks both programs, one after the other, for the character, the
word and the line at the same random offset (Atspi.Text.get_text_at_offset, as a screen reader asks at every caret move), each
timing from the call until its answer has reached this process and been read as a Python
string. The character is the method's floor: a round trip that hands over almost nothing. A
line hands over the whole line, 3 bytes a kanji in UTF-8: the bus carries it twice (to the
bus daemon and from it), and both ends check and copy it."""

import os
import random
import resource
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))
from accessibility import start_buses  # noqa: E402
from desktop import Scenario, wait_until  # noqa: E402
from editor import CAPTION_AT_START, caption  # noqa: E402
from screen_reader import atspi, find  # noqa: E402

def option(name, default):
    if name in sys.argv:
        i = sys.argv.index(name)
        value = sys.argv[i + 1]
        del sys.argv[i:i + 2]
        return type(default)(value)
    return default


MEGABYTES = option("--megabytes", 10)
ROUNDS = option("--rounds", 15)


TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    """The CPU time a process (all its threads) has used."""
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def own_cpu_seconds():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def children(pid):
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                if int((entry / "stat").read_text().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(entry.name))
            except (OSError, IndexError, ValueError):
                pass
    return found


def body(s: Scenario):
    Atspi, _ = atspi()
    # libatspi gives up on an answer after 0.8 s unless told otherwise; the slow ones are timed.
    Atspi.set_timeout(120000, 120000)
    start_buses(s)
    characters = MEGABYTES * 1000 * 1000 // 2
    line = "表" * characters
    (s.work / "line.txt").write_bytes(line.encode("cp932") + b"\r\n")
    d = s.desktop

    editor = s.start("kardo")
    wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
    d.key(wid, "alt+z")
    d.type(wid, "line.txt")
    d.key(wid, "F2")
    d.wait_title(wid, caption("line.txt"), timeout=120)
    boxes = {"kardo": find(editor.pid, "text", "文書")}
    # The text and one line end after it.
    assert Atspi.Text.get_character_count(boxes["kardo"]) == characters + 1

    stock = s.build / "bench" / "editor" / "stockbox"
    assert stock.is_file(), f"{stock} is not there (configure with -DORV_WITH_BENCH=ON)"
    peer = s.processes.start([str(stock), str(s.work / "line.txt")], name="stockbox",
                             cwd=str(s.work), env=s.env)
    d.wait_window("stockbox - line.txt", pid=peer.pid, timeout=300)
    boxes["stock box"] = find(peer.pid, "text", "stock", timeout=120)

    kinds = {"character": Atspi.TextBoundaryType.CHAR,
             "word": Atspi.TextBoundaryType.WORD_START,
             "line": Atspi.TextBoundaryType.LINE_START}
    pids = {"kardo": editor.pid, "stock box": peer.pid}
    launcher = next(p for n, _, p in s.processes.entries if n == "at-spi-bus-launcher")
    bus = children(launcher.pid)
    assert bus, "the accessibility bus daemon is not there"
    times = {(name, kind): [] for name in boxes for kind in kinds}
    # CPU seconds of the program, the bus daemon and this client over each kind's queries.
    cpu = {(name, kind): [0.0, 0.0, 0.0] for name in boxes for kind in kinds}
    rng = random.Random(20)
    for _ in range(ROUNDS):
        offset = rng.randrange(characters)
        for name, box in boxes.items():
            for kind, boundary in kinds.items():
                before = (cpu_seconds(pids[name]), sum(map(cpu_seconds, bus)),
                          own_cpu_seconds())
                started = time.monotonic()
                try:
                    got = Atspi.Text.get_text_at_offset(box, offset, boundary)
                except Exception as e:
                    raise AssertionError(f"{name}: the {kind} at {offset}: {e}") from None
                heard = got.content
                took = time.monotonic() - started
                assert heard, f"{name}: no {kind} at {offset}"
                times[(name, kind)].append(took)
                after = (cpu_seconds(pids[name]), sum(map(cpu_seconds, bus)), own_cpu_seconds())
                for i in range(3):
                    cpu[(name, kind)][i] += after[i] - before[i]
                if kind == "line" and name == "kardo":
                    assert len(heard) == characters, f"kardo's line has {len(heard)} characters"

    print(f"one line of {characters:,} kanji ({MEGABYTES} MB in code page 932), "
          f"{ROUNDS} rounds, median (slowest) of get_text_at_offset through AT-SPI:")
    print("| query | " + " | ".join(boxes) + " |")
    print("|---|" + "---|" * len(boxes))
    for kind in kinds:
        cells = []
        for name in boxes:
            t = times[(name, kind)]
            cells.append(f"{statistics.median(t) * 1000:.1f} ms ({max(t) * 1000:.1f})")
        print(f"| {kind}{' (floor)' if kind == 'character' else ''} | " + " | ".join(cells)
              + " |")
    print("CPU time a query (mean): the program, the bus daemon, this client")
    for kind in kinds:
        print(f"| {kind} | " + " | ".join(
            " / ".join(f"{c / ROUNDS * 1000:.0f} ms" for c in cpu[(name, kind)])
            for name in boxes) + " |")
    wait_until("both programs to run on", lambda: editor.poll() is None and peer.poll() is None)


if __name__ == "__main__":
    Scenario("screen_reader_bench").run(body)
