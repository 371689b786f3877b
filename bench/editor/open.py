#!/usr/bin/python3
"""kardo's Open and Search on large code page 932 texts, end to end on a real X server.

    tests/tools/with-x.sh /usr/bin/python3 bench/editor/open.py --build build [--runs 5]

Needs python3-xlib (and featherpad for --featherpad). The texts come from the build's
kardo_sample (deterministic; CR LF lines of 20 to 80 characters of kanji, kana, half-width
katakana and ASCII). For each size, kardo is started in a scratch folder holding the text; the
name is typed into the file name box (Alt+Z) and F2 pressed; timed from F2 until the caption
names the file and the window has answered a key (four pings, checked by four more), and until
the process has gone idle too. The peak memory (VmHWM) is read after each open. Then, on the
largest text, Search for the needle near the end, timed from the click on its button until the
search result `z` shows the position (its pixels change), without an edit and with one
character typed into the document right before. The probes are those of
bench/desktop/compare.py, which describes them; each figure has its floor beside it."""

import argparse
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "bench" / "desktop"))
import compare  # noqa: E402

from compare import ms  # noqa: E402


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", type=Path, default=ROOT / "build")
    ap.add_argument("--out", help="folder for the screenshots")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="10,50", help="megabytes, comma-separated")
    ap.add_argument("--featherpad", action="store_true",
                    help="open the same texts in FeatherPad too, in the same run")
    args = ap.parse_args()
    args.build = args.build.resolve()
    args.open_runs = args.runs

    b = compare.Bench(args)
    names = ("kardo", "FeatherPad") if args.featherpad else ("kardo",)
    rows = ["| text | program | opens, until it answers a key | until idle too | VmHWM | floor; "
            "check: four more pings, idle |", "|---|---|---|---|---|---|"]
    try:
        sizes = [int(s) for s in args.sizes.split(",")]
        texts = {}
        for mb in sizes:
            texts[mb] = b.data / f"japanese-{mb}mb.txt"
            subprocess.run([args.build / "bench" / "editor" / "kardo_sample", texts[mb], str(mb)],
                           check=True)
        for mb in sizes:
            res = b.opening(texts[mb], f"{mb}MB", names)
            for n in names:
                r = res[n]
                rows.append(f"| {mb} MB | {n} | {r['answered']:.2f} s ({r['min']:.2f}–"
                            f"{r['max']:.2f}) | {r['idle_too']:.2f} s | {r['memory']:.0f} MiB | "
                            f"{ms(r['floor'])}; {ms(r['extra'])}, {ms(r['idle'])} |")
        search = b.search(texts[max(sizes)], args.runs, edited_too=True)
    finally:
        b.cleanup()
    print()
    print(f"median of {args.runs} runs")
    print("\n".join(rows))
    plain, edited = search["plain"], search["edited"]
    print(f"\nSearch near the end of {max(sizes)} MB, until `z` shows the position: "
          f"{ms(statistics.median(plain))} ({ms(min(plain))}–{ms(max(plain))}); right after an "
          f"edit: {ms(statistics.median(edited))} ({ms(min(edited))}–{ms(max(edited))}); floor "
          f"(a click on Label2, first read of `z`): {ms(search['floor'])}; "
          f"VmHWM {search['memory']:.0f} MiB")


if __name__ == "__main__":
    main()
