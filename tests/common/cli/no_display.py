"""The command line of both programs with no display at all: every answer that is not the window
(the usage, the version, a command line that is not understood, orvello --check) comes without
opening the window system, also when one of Qt's own options asks for a platform that needs a
display."""

import argparse
import os
import subprocess
import sys
import tempfile
from pathlib import Path

# program, arguments, Japanese locale, exit status, first line of standard error (None: empty)
MISUSE = [
    ("orvello", ["--bogus"], False, 2, "orvello: unknown option '--bogus'"),
    ("orvello", ["-x", "a.orv"], True, 2, "orvello: 「-x」というオプションはありません。"),
    ("orvello", ["-platform", "xcb", "--bogus"], False, 2, "orvello: unknown option '--bogus'"),
    ("orvello", ["a.orv", "b.orv"], False, 2, "orvello: only one file can be given"),
    ("orvello", ["--check"], True, 2, "orvello: 調べる問題ファイルかフォルダーを指定してください。"),
    ("kardo", ["--bogus"], True, 2, "kardo: 「--bogus」というオプションはありません。"),
    ("kardo", ["--display", ":99", "-q"], False, 2, "kardo: unknown option '-q'"),
]

# program, arguments, Japanese locale, first line of standard output
ANSWERS = [
    ("orvello", ["--help"], False, "Usage: orvello [options] [QUIZ-FILE]"),
    ("orvello", ["-platform", "xcb", "-h"], True, "使い方: orvello [オプション] [問題ファイル]"),
    ("kardo", ["--help"], False, "Usage: kardo [options] [FILE]"),
    ("kardo", ["-v"], False, "kardo version "),
    ("orvello", ["--version"], True, "orvello バージョン "),
]


# The quizzes of the documented --check examples: the README's (a full-width "；" after the
# first answer) and the manual pages' (without it); in each, the answer to question 2 is
# forgotten and question 3 is numbered 4.
def example_quiz(japanese, full_width):
    if japanese:
        lines = ["#title:都道府県庁所在地", "#teacher:地理クラブ", "#1q:北海道の道庁所在地は？;",
                 "#1a:札幌" + ("；" if full_width else ";"), "#2q:宮城県の県庁所在地は？;",
                 "#4q:愛知県の県庁所在地は？;", "#4a:名古屋;"]
    else:
        lines = ["#title:World capitals", "#teacher:Geography club",
                 "#1q:What is the capital of France?;", "#1a:Paris" + ("；" if full_width else ";"),
                 "#2q:What is the capital of Japan?;", "#4q:What is the capital of Italy?;",
                 "#4a:Rome;"]
    return ("\r\n".join(lines) + "\r\n").encode("cp932")


def documented_output(text, name, end):
    """The lines after "$ orvello --check NAME" up to the end of the example."""
    lines = text.splitlines()
    start = lines.index(f"$ orvello --check {name}") + 1
    return lines[start:lines.index(end, start)]


def environment(japanese):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                        "LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "ja_JP.UTF-8" if japanese else "C.UTF-8"
    return env


def run(build, program, args, japanese, cwd=None):
    path = build / {"orvello": "player", "kardo": "editor"}[program] / program
    assert path.is_file(), f"{path} is not built"
    done = subprocess.run([str(path), *args], env=environment(japanese), capture_output=True,
                          timeout=60, stdin=subprocess.DEVNULL, cwd=cwd)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True, type=Path)
    parser.add_argument("--source", required=True, type=Path)
    build = parser.parse_args().build
    failures = []

    def expect(condition, what):
        if not condition:
            failures.append(what)

    for program, args, japanese, status, reason in MISUSE:
        code, out, err = run(build, program, args, japanese)
        what = f"{program} {' '.join(args)}"
        expect(code == status, f"{what}: exit status {code}, not {status}; stderr {err!r}")
        expect(out == "", f"{what}: printed {out!r} to standard output")
        expect(err.split("\n", 1)[0] == reason, f"{what}: {err!r}")
        # The usage follows the reason, as --help prints it in the same locale.
        _, usage, _ = run(build, program, ["--help"], japanese)
        expect(usage != "" and err.endswith("\n" + usage), f"{what}: no usage after {err!r}")

    for program, args, japanese, first in ANSWERS:
        code, out, err = run(build, program, args, japanese)
        what = f"{program} {' '.join(args)}"
        expect(code == 0, f"{what}: exit status {code}; stderr {err!r}")
        expect(out.startswith(first), f"{what}: {out!r}")
        expect(err == "", f"{what}: printed {err!r} to standard error")

    # --check on a folder of quizzes, one of them broken: its lines, and status 1.
    with tempfile.TemporaryDirectory() as scratch:
        folder = Path(scratch)
        for example in sorted((parser.parse_args().source / "examples").glob("*.orv")):
            (folder / example.name).write_bytes(example.read_bytes())
        (folder / "broken.orv").write_bytes("#title:題\r\n#teacher:作者\r\n#1q:問;\r\n".encode("cp932"))
        for japanese in (False, True):
            code, out, err = run(build, "orvello", ["-platform", "xcb", "--check", str(folder)],
                                 japanese)
            lines = out.splitlines()
            expect(code == 1, f"--check: exit status {code}; stderr {err!r}")
            expect(len(lines) == 2 + len(list(folder.glob("*.orv"))) - 1 and
                   lines[0].startswith(f"{folder}/broken.orv:3:1: error: ") and
                   ("(#na error)" in lines[0]), f"--check: {out!r}")
            expect(err == "", f"--check: printed {err!r} to standard error")

    # The examples in the README and the manual pages are what the program prints.
    source = parser.parse_args().source
    readme = (source / "README.md").read_text()
    with tempfile.TemporaryDirectory() as scratch:
        for japanese, page in ((False, "docs/man/orvello.1"), (True, "docs/man/ja/orvello.1")):
            name = "kenchou.orv" if japanese else "capitals.orv"
            manual = (source / page).read_text().replace("\\-", "-")
            for documented, full_width in ((documented_output(readme, name, "```"), True),
                                           (documented_output(manual, name, ".fi"), False)):
                quiz = Path(scratch) / name
                quiz.write_bytes(example_quiz(japanese, full_width))
                code, out, err = run(build, "orvello", ["--check", name], japanese, cwd=scratch)
                expect(code == 1 and out.splitlines() == documented,
                       f"--check {name}: {code}, {out!r}, not as documented: {documented!r}")

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(MISUSE) + len(ANSWERS) + 6} command lines run without a display, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
