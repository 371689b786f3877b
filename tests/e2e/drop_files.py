"""Files dragged from another program and dropped on the windows, over a real X server with its
drag-and-drop protocol: a quiz dropped on the player loads (its title shows through AT-SPI), a
file dropped on the editor's document box opens (the caption names it, the box holds its text,
not its name), and the player refuses a drop in the middle of a test."""

import re
import time

from accessibility import start_buses
from desktop import Form, Scenario, run, wait_until
from editor import CLIENT as EDITOR_CLIENT, DOCUMENT, caption
from player import CAPTION as PLAYER_CAPTION, CLIENT as PLAYER_CLIENT, START
from screen_reader import atspi, find

TITLE = "都道府県庁所在地"
QUIZ = "".join(line + "\r\n" for line in [
    f"#title:{TITLE}", "#teacher:地理クラブ", "#1q:北海道の道庁所在地は？;", "#1a:札幌;",
]).encode("cp932")
TEXT = "一行目\r\nsecond line\r\n"


def drag(s: Scenario, paths, to_wid, x, y, name):
    """Drags the files from a window of their own onto a point of the target window with the
    real pointer; returns what the source heard back: accepted or refused."""
    helper = s.build / "tests" / "e2e" / "orv_drag_source"
    source = s.processes.start([str(helper), *map(str, paths)], name=name, env=s.env)
    wid = s.desktop.wait_window("drag source", pid=source.pid)
    sx, sy, _, _ = s.desktop.geometry(wid)
    tx, ty, _, _ = s.desktop.geometry(to_wid)
    run(["xdotool", "mousemove", str(sx + 60), str(sy + 60)])
    time.sleep(0.2)
    run(["xdotool", "mousedown", "1"])
    # Steps, as a hand moves: the drag starts after a few pixels, and each step gives the
    # programs time to answer (the target tells the source whether it takes the drop).
    for i in range(1, 11):
        px = sx + 60 + (tx + x - sx - 60) * i // 10
        py = sy + 60 + (ty + y - sy - 60) * i // 10
        run(["xdotool", "mousemove", str(px), str(py)])
        time.sleep(0.05)
    for dx in (1, 2, 3):
        run(["xdotool", "mousemove", str(tx + x + dx), str(ty + y)])
        time.sleep(0.2)
    run(["xdotool", "mouseup", "1"])
    log = s.tmp / "logs" / f"{name}.log"
    found = wait_until(f"{name} to hear the drop's answer",
                       lambda: re.search(r"drop: (\w+)", log.read_text(errors="replace")))
    # The source stays: the target reads the dropped data from it after the drag has ended.
    return found.group(1)


def body(s: Scenario):
    start_buses(s)
    quiz = s.work / "問題集" / "都道府県.orv"
    quiz.parent.mkdir()
    quiz.write_bytes(QUIZ)
    text = s.work / "メモ.txt"
    text.write_bytes(TEXT.encode("cp932"))

    player = s.start("orvello", cwd=s.tmp)
    form = Form(s.desktop, s.desktop.wait_window(PLAYER_CAPTION, pid=player.pid), *PLAYER_CLIENT)
    # Onto the author's box, which takes text drops of its own.
    x, y = form.point(2000, 3500)
    assert drag(s, [quiz, text], form.wid, x, y, "drag-quiz") == "accepted"
    Atspi, _ = atspi()
    title = find(player.pid, "text", "テストのタイトル")
    wait_until(f"the title {TITLE!r}", lambda: Atspi.Text.get_text(
        title, 0, Atspi.Text.get_character_count(title)) == TITLE)
    author = find(player.pid, "text", "作者名")
    assert Atspi.Text.get_text(author, 0, -1) == "地理クラブ", "the file's name went into the box"

    form.click(*START)
    x, y = form.point(2000, 2000)
    assert drag(s, [quiz], form.wid, x, y, "drag-during-test") == "refused"

    editor = s.start("kardo", cwd=s.tmp)
    wid = s.desktop.wait_window(caption("文書1.txt"), pid=editor.pid)
    eform = Form(s.desktop, wid, *EDITOR_CLIENT)
    x, y = eform.point(DOCUMENT[0] + 3000, DOCUMENT[1] + 2000)
    assert drag(s, [text], wid, x, y, "drag-text-file") == "accepted"
    s.desktop.wait_title(wid, caption("メモ.txt"))
    box = find(editor.pid, "text", "文書")
    wait_until("the document box to hold the file's text", lambda: Atspi.Text.get_text(
        box, 0, Atspi.Text.get_character_count(box)).replace("\r", "") == TEXT.replace("\r", ""))
    print("dropped: the quiz loaded, the drop in a test refused, the text opened")


if __name__ == "__main__":
    Scenario("drop_files").run(body)
