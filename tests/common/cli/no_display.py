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


def environment(japanese):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XAUTHORITY",
                        "LANGUAGE", "LC_ALL", "LC_MESSAGES")}
    env["LANG"] = "ja_JP.UTF-8" if japanese else "C.UTF-8"
    return env


def run(build, program, args, japanese):
    path = build / {"orvello": "player", "kardo": "editor"}[program] / program
    assert path.is_file(), f"{path} is not built"
    done = subprocess.run([str(path), *args], env=environment(japanese), capture_output=True,
                          timeout=60, stdin=subprocess.DEVNULL)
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

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(MISUSE) + len(ANSWERS) + 2} command lines run without a display, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
