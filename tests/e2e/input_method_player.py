"""Japanese typed into the player's answer box (Text5) through a real input method (fcitx5 with
Anthy): the reading is shown inline in the box, Space converts it, Return commits it without
answering, and the committed kanji is marked correct in the grade report."""

from desktop import Form, Scenario, wait_until
from inputmethod import InputMethod
from player import ANSWER, CAPTION, CLIENT, FILE1, START, TEXT5, crlf

QUIZ = crlf(["#title:入力", "#teacher:先生", "#1q:にほんご;", "#1a:日本語;"])
REPORT = crlf(["問題ファイルime.orvの成績", "タイトル：入力\u3000作者名：先生", "No.1:正解", "以上"])


def body(s: Scenario):
    (s.work / "ime.orv").write_bytes(QUIZ)
    report = s.work / "ime.orv.txt"
    im = InputMethod(s)
    im.start()
    player = s.start("orvello")
    d = s.desktop
    form = Form(d, d.wait_window(CAPTION, pid=player.pid), *CLIENT)
    wid = form.wid
    form.click(*FILE1, dy=12)
    form.click(*START)
    form.click(*TEXT5)
    left, top = form.point(TEXT5[0], TEXT5[1])
    box = (left + 8, top + 2, 120, 18)  # right of the caret at the start
    empty = im.grab(wid, *box)

    im.switch(wid, active=True)
    im.type_romaji(wid, "nihongo")
    reading = im.wait_change("the reading shown inline in the answer box", wid, box, empty)
    d.key(wid, "space")
    converted = im.wait_change("the converted text in the answer box", wid, box, reading)
    d.key(wid, "Return")
    im.wait_change("the committed text in the answer box", wid, box, converted)
    assert not d.windows("テスト終了"), "Return in the answer box answered"
    im.switch(wid, active=False)

    form.click(*ANSWER)
    d.dismiss("テスト終了")
    code = s.wait_exit(player, "the player to end after the grade report")
    assert code == 0, f"the player ended with status {code}"
    wait_until("the grade report", report.exists)
    got = report.read_bytes()
    assert got == REPORT, (f"grade report {got.decode('cp932', 'replace')!r}, expected "
                           f"{REPORT.decode('cp932')!r}")
    print("orvello: 日本語 typed through Anthy was marked correct")


if __name__ == "__main__":
    Scenario("input_method_player").run(body)
