"""The player's worked example as a learner does it: click the quiz in the file list, Start,
read the author's message, answer Paris and tokyo, confirm the end of the test, and find the
grade report beside the quiz, byte for byte."""

from desktop import Form, Scenario, wait_until
from player import CAPTION, CLIENT, WORKED_EXAMPLE, WORKED_EXAMPLE_REPORT, answer_worked_example


def body(s: Scenario):
    quiz = s.work / "capitals.orv"
    quiz.write_bytes(WORKED_EXAMPLE)
    report = s.work / "capitals.orv.txt"

    player = s.start("orvello")
    form = Form(s.desktop, s.desktop.wait_window(CAPTION, pid=player.pid), *CLIENT)
    answer_worked_example(s, form)
    s.desktop.wait_window("テスト終了")
    assert not report.exists(), "the grade report was written before the end box was dismissed"
    s.desktop.dismiss("テスト終了")

    code = s.wait_exit(player, "the player to end after the grade report")
    assert code == 0, f"the player ended with status {code}"
    wait_until("the grade report", report.exists)
    got = report.read_bytes()
    assert got == WORKED_EXAMPLE_REPORT, (
        f"grade report bytes:\n{got.hex(' ')}\nexpected:\n{WORKED_EXAMPLE_REPORT.hex(' ')}\n"
        f"as text: {got.decode('cp932', 'replace')!r}")
    assert quiz.read_bytes() == WORKED_EXAMPLE, "the quiz file was changed"
    assert sorted(p.name for p in s.work.iterdir()) == ["capitals.orv", "capitals.orv.txt"]


if __name__ == "__main__":
    Scenario("player_worked_example").run(body)
