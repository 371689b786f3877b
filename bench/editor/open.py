#!/usr/bin/python3
"""kardo's Open and Search on large code page 932 texts, end to end on a real X server.

    tests/tools/with-x.sh /usr/bin/python3 bench/editor/open.py --build build [--runs 5]

Needs python3-xlib. The texts come from the build's kardo_sample (deterministic; CR LF lines
of 20 to 80 characters of kanji, kana, half-width katakana and ASCII). For each size, kardo is
started in a scratch folder holding the text; the name is typed into the file name box (Alt+Z)
and F2 pressed; timed from F2 until the caption names the file and the window has answered a
key, and until the process has gone idle too. The
peak memory (VmHWM) is read after each open. Then, on the largest text, one character is typed
into the document box before each Search for the needle near the end, and the Search is timed
from the click on its button until the window answers.

"Answers" is two _NET_WM_PING round trips in a row. Qt answers a ping as soon as it reads it,
but queues the key and mouse events read with it and delivers them to the widgets after: the
first reply can come before the click has run Search. The second ping is read only in the next
pass of the event loop, after the queued events have been handled."""

import argparse
import statistics
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bench" / "desktop"))
import compare  # noqa: E402

from compare import COMMAND7, NEEDLE, T, T4  # noqa: E402


class Bench(compare.Bench):
    def search_after_edit(self, text, runs):
        _, p, w = self.open_kardo(text)
        # Each click is answered before keys follow it, so that they go where it put the focus.
        self.screen.click(w, *self.kardo_at(w, T4))
        self.screen.answered(w)
        self.screen.type_ascii(NEEDLE)
        self.screen.answered(w)
        plain, edited = [], []
        for _ in range(runs):
            t0 = time.monotonic()
            self.screen.click(w, *self.kardo_at(w, COMMAND7))
            plain.append(self.screen.answered(w) - t0)
        for _ in range(runs):
            self.screen.click(w, *self.kardo_at(w, T))
            self.screen.answered(w)
            self.screen.type_ascii("x")
            self.screen.answered(w)
            p.wait_idle(quiet=0.2)
            t0 = time.monotonic()
            self.screen.click(w, *self.kardo_at(w, COMMAND7))
            edited.append(self.screen.answered(w) - t0)
        self.shot(w, "search-after-edit")
        memory = p.vmhwm_mib()
        p.stop()
        return statistics.median(plain), statistics.median(edited), memory


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", type=Path, default=ROOT / "build")
    ap.add_argument("--out", help="folder for the screenshots")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="10,50", help="megabytes, comma-separated")
    ap.add_argument("--featherpad", action="store_true",
                    help="open the same texts in FeatherPad too, for reference")
    args = ap.parse_args()
    args.build = args.build.resolve()
    args.open_runs = args.runs

    b = Bench(args)
    rows = ["| text | opens, until it answers a key | until idle too | VmHWM |",
            "|---|---|---|---|"]
    try:
        sizes = [int(s) for s in args.sizes.split(",")]
        texts = {}
        for mb in sizes:
            texts[mb] = b.data / f"japanese-{mb}mb.txt"
            subprocess.run([args.build / "bench" / "editor" / "kardo_sample", texts[mb], str(mb)],
                           check=True)
        for mb in sizes:
            answered, idle, memory = [], [], []
            for _ in range(args.runs):
                (s_answer, s_idle), p, w = b.open_kardo(texts[mb])
                answered.append(s_answer)
                idle.append(s_idle)
                memory.append(p.vmhwm_mib())
                p.stop()
            rows.append(f"| {mb} MB | {statistics.median(answered):.2f} s "
                        f"(min {min(answered):.2f}, max {max(answered):.2f}) | "
                        f"{statistics.median(idle):.2f} s | {max(memory):.0f} MiB |")
            print(rows[-1], flush=True)
            if args.featherpad:
                answered, memory = [], []
                for _ in range(args.runs):
                    (s_answer, _), p, w = b.open_peer("FeatherPad", ["featherpad"], texts[mb],
                                                      str(texts[mb]), True)
                    answered.append(s_answer)
                    memory.append(p.vmhwm_mib())
                    p.stop()
                rows.append(f"| {mb} MB, FeatherPad | {statistics.median(answered):.2f} s | | "
                            f"{max(memory):.0f} MiB |")
                print(rows[-1], flush=True)
        plain, edited, memory = b.search_after_edit(texts[max(sizes)], args.runs)
    finally:
        b.cleanup()
    print()
    print(f"kardo, median of {args.runs} runs")
    print("\n".join(rows))
    print(f"\nSearch near the end of {max(sizes)} MB: {plain * 1000:.1f} ms; "
          f"right after an edit: {edited * 1000:.1f} ms (VmHWM {memory:.0f} MiB)")


if __name__ == "__main__":
    main()
