"""A quiz opened from the desktop, as a double click in a file manager opens it: the programs
installed with `cmake --install` into a scratch prefix, the desktop's caches updated as the
install asks, and `gio open` on a .orv file. The player that the desktop starts shows the quiz's
title, read through AT-SPI as a screen reader reads it; the editor is offered for quiz files
too, as a text editor.

With ORV_TEST_PREFIX set (/usr, when the Debian package is tested as installed), the programs
and the desktop's caches installed there are used as they are."""

import os
import subprocess
from pathlib import Path

from accessibility import start_buses
from desktop import Scenario, run, wait_until
from player import CAPTION as PLAYER_CAPTION
from screen_reader import atspi, find

TITLE = "都道府県庁所在地"
QUIZ = "".join(line + "\r\n" for line in [
    f"#title:{TITLE}", "#teacher:地理クラブ", "#1q:北海道の道庁所在地は？;", "#1a:札幌;",
]).encode("cp932")


def body(s: Scenario):
    start_buses(s)
    installed = os.environ.get("ORV_TEST_PREFIX")
    prefix = Path(installed) if installed else s.tmp / "prefix"
    share = prefix / "share"
    if not installed:
        r = run(["cmake", "--install", str(s.build), "--prefix", str(prefix)])
        assert r.returncode == 0, r.stdout + r.stderr
        # The install says which caches a user updates; run exactly those.
        for command in (["update-mime-database", str(share / "mime")],
                        ["update-desktop-database", str(share / "applications")]):
            assert " ".join(command) in r.stdout, (
                f"the install does not name {command[0]}:\n{r.stdout}")
            done = run(command)
            assert done.returncode == 0, done.stderr

    env = dict(s.env)
    env.update({
        "XDG_DATA_DIRS": f"{share}:/usr/share",
        "XDG_DATA_HOME": str(s.home / ".local" / "share"),
        "XDG_CONFIG_HOME": str(s.home / ".config"),
        "PATH": f"{prefix / 'bin'}:{os.environ.get('PATH', '/usr/bin:/bin')}",
    })

    mime = run(["gio", "mime", "application/x-orvello-quiz"], env=env).stdout
    print(mime)
    default = mime.splitlines()[0] if mime else ""
    assert default.endswith("org.orvello.Orvello.desktop"), f"default for quiz files: {default}"
    assert "org.orvello.Kardo.desktop" in mime, "the editor is not offered for quiz files"

    quiz = s.work / "問題集" / "都道府県.orv"
    quiz.parent.mkdir()
    quiz.write_bytes(QUIZ)
    opener = s.processes.start(["gio", "open", str(quiz)], name="gio-open", cwd=str(s.tmp),
                               env=env)
    wid = s.desktop.wait_window(PLAYER_CAPTION)
    pid = s.desktop.pid_of(wid)
    s.processes.adopt(pid, "orvello")
    exe = Path(f"/proc/{pid}/exe").resolve()
    assert exe == (prefix / "bin" / "orvello").resolve(), f"the desktop started {exe}"

    Atspi, _ = atspi()
    title = find(pid, "text", "テストのタイトル")
    wait_until(f"the title field to show {TITLE!r}",
               lambda: Atspi.Text.get_text(title, 0, Atspi.Text.get_character_count(title))
               == TITLE)
    files = find(pid, "list", "問題ファイル")
    print(f"the player shows {TITLE!r}; gio open ended with {opener.wait(timeout=20)}; "
          f"file list {files.get_name()!r}")


if __name__ == "__main__":
    Scenario("open_installed").run(body)
