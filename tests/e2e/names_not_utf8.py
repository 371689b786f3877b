"""Files whose names are not UTF-8, as files copied from older Japanese systems are named (code
page 932 bytes): the player started with such a quiz's name loads it (its title shows through
AT-SPI), the editor started with such a text's full path opens it, and a quiz dragged onto the
player from another program by such a name loads as well."""

import os
from pathlib import Path

from accessibility import start_buses
from desktop import Form, Scenario, wait_until
from drop_files import drag
from editor import caption
from player import CAPTION as PLAYER_CAPTION, CLIENT as PLAYER_CLIENT
from screen_reader import atspi, find

FOLDER = "資料".encode("cp932")
QUIZ_NAME = "問題.orv".encode("cp932")
DROPPED_NAME = "表".encode("cp932") + b".orv"  # 表: its second byte is the backslash 5C
TEXT_NAME = "メモ.txt".encode("cp932")
TEXT = "一行目\r\nシフトJISの名前\r\n"


def quiz(title):
    return "".join(line + "\r\n" for line in [
        f"#title:{title}", "#teacher:地理クラブ", "#1q:北海道の道庁所在地は？;", "#1a:札幌;",
    ]).encode("cp932")


def disk(*names: bytes) -> Path:
    """A path from bytes: Python keeps the bytes that are not UTF-8 through its own escapes, so
    the programs are handed the very bytes."""
    return Path(os.fsdecode(b"/".join(names)))


def text_of(element):
    Atspi, _ = atspi()
    return Atspi.Text.get_text(element, 0, Atspi.Text.get_character_count(element))


def body(s: Scenario):
    start_buses(s)
    work = os.fsencode(s.work)
    folder = disk(work, FOLDER)
    folder.mkdir()
    disk(work, FOLDER, QUIZ_NAME).write_bytes(quiz("名前はシフトJIS"))
    disk(work, FOLDER, DROPPED_NAME).write_bytes(quiz("落とした問題"))
    disk(work, FOLDER, TEXT_NAME).write_bytes(TEXT.encode("cp932"))
    assert not any(n.isascii() for n in os.listdir(os.fsencode(folder))), "names became UTF-8"

    # Relative to the current folder, which is named in code page 932 too.
    player = s.start("orvello", cwd=folder, args=[os.fsdecode(QUIZ_NAME)])
    wid = s.desktop.wait_window(PLAYER_CAPTION, pid=player.pid)
    title = find(player.pid, "text", "テストのタイトル")
    wait_until("the title of the quiz named on the command line",
               lambda: text_of(title) == "名前はシフトJIS")

    form = Form(s.desktop, wid, *PLAYER_CLIENT)
    x, y = form.point(2000, 3500)
    assert drag(s, [disk(work, FOLDER, DROPPED_NAME)], wid, x, y, "drag-code-page-name") == \
        "accepted"
    wait_until("the title of the dropped quiz", lambda: text_of(title) == "落とした問題")

    editor = s.start("kardo", cwd=s.tmp, args=[str(disk(work, FOLDER, TEXT_NAME))])
    ewid = s.desktop.wait_window(caption("メモ.txt"), pid=editor.pid)
    box = find(editor.pid, "text", "文書")
    wait_until("the document box to hold the file's text",
               lambda: text_of(box).replace("\r", "") == TEXT.replace("\r", ""))
    name_box = find(editor.pid, "text", "ファイル名")
    assert text_of(name_box) == "メモ.txt", text_of(name_box)
    print(f"opened by names in code page 932; editor window {ewid}")


if __name__ == "__main__":
    Scenario("names_not_utf8").run(body)
