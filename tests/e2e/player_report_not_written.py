"""A grade report that cannot be written is not lost in silence: after the end of the test the
player says so in a message box (whose details hold the results) before it ends, and leaves
nothing half-written in the quiz's folder."""

from desktop import Form, Scenario
from player import CAPTION, CLIENT, WORKED_EXAMPLE, answer_worked_example


def body(s: Scenario):
    (s.work / "capitals.orv").write_bytes(WORKED_EXAMPLE)
    # A folder where the report should go: no file can take its place, not even for root.
    blocker = s.work / "capitals.orv.txt"
    blocker.mkdir()
    (blocker / "keep").write_bytes(b"kept")

    player = s.start("orvello")
    form = Form(s.desktop, s.desktop.wait_window(CAPTION, pid=player.pid), *CLIENT)
    answer_worked_example(s, form)
    s.desktop.dismiss("テスト終了")

    s.desktop.wait_window("エラー")
    assert player.poll() is None, "the player ended before the failure was shown"
    s.desktop.dismiss("エラー")
    s.wait_exit(player, "the player to end after the failure box")

    assert sorted(p.name for p in s.work.iterdir()) == ["capitals.orv", "capitals.orv.txt"], (
        f"left in the folder: {sorted(p.name for p in s.work.iterdir())}")
    assert blocker.is_dir() and (blocker / "keep").read_bytes() == b"kept"
    assert (s.work / "capitals.orv").read_bytes() == WORKED_EXAMPLE


if __name__ == "__main__":
    Scenario("player_report_not_written").run(body)
