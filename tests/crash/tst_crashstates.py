"""Every write of the programs keeps the user's file whole in every state that a crash could
leave (crashstates.py): Save by replacing and in place, small and large texts, a new file, the
editor's unsaved copy and the player's grade report. And the checker sees a careless write: the
same Save with the sync of its new file, or of its folder, taken out of the trace fails.

Needs strace; without it the test is skipped, and fails under CI=true."""

import argparse
import os
import shutil
import sys
import tempfile
from pathlib import Path

from crashstates import TraceError, run_traced

SMALL, LARGE = 100, 300_000


def old_text(chars):
    lines, n = [], 0
    while sum(map(len, lines)) < chars:
        lines.append(f"{n}行目：前の版の本文ｶﾀｶﾅ old\r\n")
        n += 1
    return "".join(lines)[:chars].encode("cp932", errors="replace")


def quiz(questions):
    body = "".join(f"#{n}q:問{n};\r\n#{n}a:答{n};\r\n" for n in range(1, questions + 1))
    return f"#title:T\r\n#teacher:A\r\n{body}".encode("cp932")


def prepare(row, tmp: Path):
    """Makes the row's files; gives the roots, the target, the kept-copy folder and the
    command's arguments."""
    work, state = tmp / "work", tmp / "state"
    work.mkdir()
    state.mkdir()
    kind = row["kind"]
    if kind == "save":
        target = work / "doc.txt"
        if row.get("old"):
            target.write_bytes(old_text(row["old"]))
        if row.get("link"):
            os.link(target, work / "other name.txt")
        args = ["save", str(work), "doc.txt", str(row["chars"])]
        kept = state / "kardo" / "inplace"
    elif kind == "unsaved":
        if row.get("folder"):
            (state / "kardo").mkdir(mode=0o700)
        target = state / "kardo" / "unsaved.txt"
        args = ["unsaved", str(row["chars"])]
        kept = state / "kardo" / "inplace"
    else:
        (work / "q.orv").write_bytes(quiz(row["questions"]))
        target = work / "q.orv.txt"
        if row.get("old"):
            target.write_bytes(old_text(row["old"]))
        if row.get("link"):
            os.link(target, work / "report link.txt")
        args = ["report", str(work), "q.orv"]
        kept = state / "orvello" / "reports"
        if row.get("blocked"):
            # A folder where the report should go: the report is kept in the state folder.
            target.mkdir()

            def target():
                found = list(kept.iterdir())
                assert len(found) == 1, found
                return found[0]
    return [work, state], target, kept, args


# name, what the row writes; "expect": "violation" marks a known fault that is still open (the
# row is then reported as an expected failure, and an unexpected pass is said, not failed).
ROWS = [
    ("save: replace, small", {"kind": "save", "old": 50, "chars": SMALL}),
    ("save: replace, large", {"kind": "save", "old": 20_000, "chars": LARGE}),
    ("save: a new file", {"kind": "save", "chars": SMALL}),
    # A second hard link makes the Save write the file in place.
    ("save: in place, small", {"kind": "save", "old": 5000, "chars": SMALL, "link": True}),
    ("save: in place, large", {"kind": "save", "old": 200_000, "chars": LARGE, "link": True}),
    ("unsaved copy", {"kind": "unsaved", "folder": True, "chars": SMALL}),
    ("unsaved copy, large", {"kind": "unsaved", "folder": True, "chars": LARGE}),
    ("report: new", {"kind": "report", "questions": 3}),
    ("report: replace, large", {"kind": "report", "questions": 20_000, "old": 300}),
    ("report: in place", {"kind": "report", "questions": 3, "old": 8000, "link": True}),
    ("report: kept in the state folder", {"kind": "report", "questions": 3, "blocked": True}),
    # The first copy of all: the state folder is made now.
    ("unsaved copy, state folder made now", {"kind": "unsaved", "chars": SMALL}),
]

# The checker's own test: the replacing Save with one sync taken out of its trace, or left out
# by the writer itself (the file layer's test hook), must fail.
DROPS = [
    ("save: replace, the new file's sync taken out of the trace", "file-sync", None),
    ("save: replace, the folder's sync taken out of the trace", "folder-sync", None),
    ("save: replace, the new file's sync left out by the writer", None, "file-sync"),
    ("save: replace, the folder's sync left out by the writer", None, "folder-sync"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--source", required=True, type=Path)
    parser.add_argument("--only", help="run only the rows whose name holds this")
    args = parser.parse_args()
    if not shutil.which("strace"):
        # Skipped (77, which CTest counts as skipped) but never under CI, where every test runs.
        print("SKIP: strace is not installed (scripts/dev.sh installs it)")
        return 1 if os.environ.get("CI") == "true" else 77
    writer = args.build / "tests" / "crash" / "crashwriter"
    failures, total = [], 0

    def run(name, row, drop=None, skip=None):
        nonlocal total
        with tempfile.TemporaryDirectory(prefix="orv-crash-") as tmp:
            tmp = Path(os.path.realpath(tmp))
            roots, target, kept, argv = prepare(row, tmp)
            env = dict(os.environ, XDG_STATE_HOME=str(tmp / "state"), HOME=str(tmp))
            try:
                skipping = ["--skip", skip] if skip else []
                out, dropped, _ = run_traced(roots, target, kept,
                                             [str(writer), *skipping, *argv], drop_sync=drop,
                                             env=env)
            except TraceError as e:
                failures.append(f"{name}: {e}")
                print(f"FAIL  {name}: {e}")
                return
        total += out.states
        said = f"{out.states} crash states at {out.points} points"
        if dropped:
            said += f" (dropped: {', '.join(dropped)})"
        careless = bool(drop or skip)
        wanted = "violation" if careless else row.get("expect", "pass")
        got = "violation" if out.violation else "pass"
        if got == wanted == "pass":
            print(f"PASS  {name}: {said}")
        elif got == wanted:
            print(f"{'PASS' if careless else 'XFAIL'} {name}: {said}\n      {out.violation}")
        elif wanted == "violation" and not careless:
            print(f"XPASS {name}: {said}: the known fault is mended, make the row a pass")
        else:
            failures.append(name)
            print(f"FAIL  {name}: {said}\n      "
                  f"{out.violation or 'no state broke the rule, but one had to'}")

    for name, row in ROWS:
        if not args.only or args.only in name:
            run(name, row)
    for name, drop, skip in DROPS:
        if not args.only or args.only in name:
            run(name, {"kind": "save", "old": 50, "chars": SMALL}, drop, skip)
    print(f"{total} crash states checked")
    if failures:
        print(f"{len(failures)} failed: {', '.join(failures)}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
