"""A quiz file with a format error: the player names the missing part in its box, ends when the
box is dismissed, and writes no grade report. One player run per broken quiz."""

from desktop import Form, Scenario
from player import ANSWER, CAPTION, CLIENT, FILE1, START, crlf

HEADER = "ヘッダ部読みこみエラー"
MAIN = "メイン部読みこみエラー"

# name, quiz lines, the step that meets the error, the box's title
CASES = [
    ("no-teacher", ["#title:題", "#1q:問;", "#1a:答;"], "load", HEADER),
    ("no-question", ["#title:題", "#teacher:作者"], "start", MAIN),
    ("no-answer", ["#title:題", "#teacher:作者", "#1q:問;"], "answer", MAIN),
    ("no-semicolon", ["#title:題", "#teacher:作者", "#1q:問は終わらない"], "start", MAIN),
]


def run_case(s: Scenario, name, lines, step, title):
    folder = s.work / name
    folder.mkdir()
    (folder / f"{name}.orv").write_bytes(crlf(lines))
    player = s.start("orvello", cwd=folder)
    form = Form(s.desktop, s.desktop.wait_window(CAPTION, pid=player.pid), *CLIENT)
    form.click(*FILE1, dy=12)
    if step in ("start", "answer"):
        form.click(*START)
    if step == "answer":
        form.click(*ANSWER)
    s.desktop.wait_window(title)
    assert player.poll() is None, f"{name}: the player ended before its box was dismissed"
    s.desktop.dismiss(title)
    s.wait_exit(player, f"{name}: the player to end after the box")
    assert sorted(p.name for p in folder.iterdir()) == [f"{name}.orv"], (
        f"{name}: {sorted(p.name for p in folder.iterdir())}")


def body(s: Scenario):
    for case in CASES:
        run_case(s, *case)


if __name__ == "__main__":
    Scenario("player_format_errors").run(body)
