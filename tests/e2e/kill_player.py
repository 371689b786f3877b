"""The player killed with SIGKILL in the middle of writing the grade report, at many calls of
it: a new report, one that replaces an older report, and one written in place (the old report has
a second hard link). After every kill the report holds its old or its new bytes, or the old bytes
are whole in the player's kept reports (killing.py)."""

import os

from desktop import Form, Scenario, wait_until
from killing import Write, run_all, wait_for_window
from player import ANSWER, CAPTION, CLIENT, START, TEXT5, crlf

QUIZ = crlf(["#title:Kill", "#teacher:Test", "#1q:One?;", "#1a:one;"])
OLD_REPORT = crlf(["前の成績表、消えてはいけない。"] * 200)


def prepare(old, link):
    def make(folder):
        (folder / "state").mkdir()
        (folder / "q.orv").write_bytes(QUIZ)
        report = folder / "q.orv.txt"
        if old:
            report.write_bytes(OLD_REPORT)
        if link:
            os.link(report, folder / "report link.txt")
        return report, folder / "state" / "orvello" / "reports"
    return make


def start(s, folder, env):
    return s.start("orvello", cwd=folder, env=env, args=["q.orv"])


def drive(s, folder, process):
    def gone():
        return process.poll() is not None

    wids = wait_for_window(s, "the player's window",
                           lambda: s.desktop.windows(CAPTION, pid=process.pid), process)
    if gone():
        return
    form = Form(s.desktop, wids[-1], *CLIENT)
    form.click(*START)
    form.click(*TEXT5)
    s.desktop.type(form.wid, "one")
    form.click(*ANSWER)
    box = wait_until("the end box", lambda: s.desktop.windows("テスト終了") or gone())
    if gone():
        return
    s.desktop.key(box[-1], "Return")
    s.wait_exit(process, "the player to end after the report")


WRITES = [
    Write("report, new", prepare(False, False), start, drive),
    Write("report, replacing", prepare(True, False), start, drive),
    Write("report, in place", prepare(True, True), start, drive),
]


def body(s: Scenario):
    run_all(s, WRITES, s.build / "tests" / "crash" / "liborv_killafter.so")


if __name__ == "__main__":
    Scenario("kill_player").run(body)
