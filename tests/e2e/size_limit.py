"""Under a file size limit (ulimit -f, common on shared machines and in service units) neither
program is ended by the limit: the player at the end of a test says that the grade report could
not be written and keeps the old report, and the editor says that a Save failed, keeps the old
file and goes on. The programs are started as a shell starts them, with SIGXFSZ at its default."""

import resource
import signal

from desktop import Form, Scenario
from editor import caption
from player import CAPTION, CLIENT, WORKED_EXAMPLE, answer_worked_example

LIMIT = 64  # bytes: less than any report or document written here


def limited():
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    resource.setrlimit(resource.RLIMIT_FSIZE, (LIMIT, resource.RLIM_INFINITY))


def start_limited(s: Scenario, name, args=()):
    return s.processes.start([str(s.program(name)), *args], name=name, cwd=str(s.work),
                             env=dict(s.env), preexec_fn=limited)


def player(s: Scenario):
    (s.work / "capitals.orv").write_bytes(WORKED_EXAMPLE)
    old = "前回の成績\r\n".encode("cp932")
    (s.work / "capitals.orv.txt").write_bytes(old)
    proc = start_limited(s, "orvello")
    form = Form(s.desktop, s.desktop.wait_window(CAPTION, pid=proc.pid), *CLIENT)
    answer_worked_example(s, form)
    s.desktop.dismiss("テスト終了")
    s.desktop.wait_window("エラー")
    assert proc.poll() is None, f"the player ended with {proc.returncode} before the failure box"
    s.desktop.dismiss("エラー")
    code = s.wait_exit(proc, "the player to end after the failure box")
    assert code == 0, f"the player ended with {code}"
    assert (s.work / "capitals.orv.txt").read_bytes() == old, "the old report was changed"
    assert sorted(p.name for p in s.work.iterdir()) == ["capitals.orv", "capitals.orv.txt"], (
        f"left in the folder: {sorted(p.name for p in s.work.iterdir())}")


def editor(s: Scenario):
    folder = s.work / "documents"
    folder.mkdir()
    doc = folder / "doc.txt"
    old = ("一行目の文章です。" * 20 + "\r\n").encode("cp932")
    doc.write_bytes(old)
    proc = start_limited(s, "kardo", args=[str(doc)])
    wid = s.desktop.wait_window(caption("doc.txt"), pid=proc.pid)
    s.desktop.key(wid, "ctrl+End")
    s.desktop.type(wid, "x")
    s.desktop.key(wid, "ctrl+d")
    s.desktop.wait_window("エラー")
    assert proc.poll() is None, f"the editor ended with {proc.returncode} at the Save"
    s.desktop.dismiss("エラー")
    assert proc.poll() is None, f"the editor ended with {proc.returncode}"
    assert doc.read_bytes() == old, "the old file was changed"
    assert sorted(p.name for p in folder.iterdir()) == ["doc.txt"], (
        f"left in the folder: {sorted(p.name for p in folder.iterdir())}")


def body(s: Scenario):
    player(s)
    editor(s)


if __name__ == "__main__":
    Scenario("size_limit").run(body)
