"""F5 in the player starts the editor that lies in the folder of the file list: its window
opens iconic, the player does not wait for it and goes on with the test, and ending the player
leaves the editor running. Without the editor in that folder, F5 starts the one installed beside
the player's own executable (as after installing the package); without either, F5 says so and
the player goes on.

The player alone in its folder also runs without Qt's Japanese translations (a qt.conf beside it
points them to an empty folder), as on a system without the recommended qt6-translations-l10n."""

import glob
import os
import shutil
import signal
from pathlib import Path

from desktop import Form, Scenario, wait_until
from editor import CAPTION_AT_START as EDITOR_CAPTION
from player import CAPTION, CLIENT, FILE1, START, WORKED_EXAMPLE


def hide_translations(folder):
    """A qt.conf beside a program that keeps Qt's plugins and points its translations to an
    empty folder."""
    xcb = sorted(glob.glob("/usr/lib/*/qt6/plugins/platforms/libqxcb.so"))
    assert xcb, "no Qt 6 xcb plugin under /usr/lib"
    plugins = Path(xcb[0]).parent.parent
    (folder / "no-translations").mkdir()
    (folder / "qt.conf").write_text(f"[Paths]\nPrefix=/usr\nPlugins={plugins}\n"
                                    f"Translations={folder / 'no-translations'}\n")


def translations_mapped(pid):
    return "qtbase_ja.qm" in Path(f"/proc/{pid}/maps").read_text()


def copy_program(s: Scenario, name, folder):
    folder.mkdir(exist_ok=True)
    shutil.copy2(s.program(name), folder / name)
    return folder / name


def installed_beside_the_player(s: Scenario):
    """A player whose own folder holds the editor, as /usr/bin does after installing, started
    in a quiz folder without one: F5 starts the editor from the player's folder."""
    bin_folder = s.tmp / "bin"
    player_path = copy_program(s, "orvello", bin_folder)
    editor_path = copy_program(s, "kardo", bin_folder)
    quizzes = s.tmp / "quizzes"
    quizzes.mkdir()
    (quizzes / "capitals.orv").write_bytes(WORKED_EXAMPLE)
    player = s.processes.start([str(player_path)], name="orvello (installed)", cwd=str(quizzes),
                               env=s.env)
    form = Form(s.desktop, s.desktop.wait_window(CAPTION, pid=player.pid), *CLIENT)
    if Path("/usr/share/qt6/translations/qtbase_ja.qm").exists():
        assert translations_mapped(player.pid), "the player did not load Qt's translations"
    s.desktop.key(form.wid, "F5")
    editor_window = s.desktop.wait_window(EDITOR_CAPTION, visible=False)
    editor_pid = s.desktop.pid_of(editor_window)
    s.processes.adopt(editor_pid, "kardo (installed, started by the player)")
    assert os.path.realpath(f"/proc/{editor_pid}/exe") == str(editor_path.resolve()), (
        "the editor was not started from the player's own folder: "
        + os.path.realpath(f"/proc/{editor_pid}/exe"))
    assert os.path.realpath(f"/proc/{editor_pid}/cwd") == str(quizzes.resolve())
    s.desktop.key(form.wid, "F12")
    s.wait_exit(player, "the installed player to end on F12")
    os.kill(editor_pid, signal.SIGTERM)
    wait_until("the installed editor to end", lambda: not s.desktop.windows(EDITOR_CAPTION,
                                                                            visible=False))


def body(s: Scenario):
    installed_beside_the_player(s)

    # A player alone in its folder, as in a build tree: the editor is only where the quizzes are.
    (s.work / "capitals.orv").write_bytes(WORKED_EXAMPLE)
    alone = copy_program(s, "orvello", s.tmp / "alone")
    hide_translations(alone.parent)
    player = s.processes.start([str(alone)], name="orvello", cwd=str(s.work), env=s.env)
    form = Form(s.desktop, s.desktop.wait_window(CAPTION, pid=player.pid), *CLIENT)
    assert not translations_mapped(player.pid), "the translations were not hidden"

    # No editor beside the quizzes yet, nor beside the player.
    s.desktop.key(form.wid, "F5")
    s.desktop.dismiss("エラー")
    assert player.poll() is None, "the player ended when the editor could not start"
    assert not s.desktop.windows(EDITOR_CAPTION, visible=False)

    # The editor as a teacher would place it: a copy beside the quizzes.
    editor_copy = s.work / "kardo"
    shutil.copy2(s.program("kardo"), editor_copy)

    s.desktop.key(form.wid, "F5")
    editor_window = s.desktop.wait_window(EDITOR_CAPTION, visible=False)
    editor_pid = s.desktop.pid_of(editor_window)
    s.processes.adopt(editor_pid, "kardo (started by the player)")

    assert os.path.realpath(f"/proc/{editor_pid}/exe") == str(editor_copy.resolve()), (
        "the editor was not started from the file list's folder: "
        + os.path.realpath(f"/proc/{editor_pid}/exe"))
    assert os.path.realpath(f"/proc/{editor_pid}/cwd") == str(s.work.resolve()), (
        "the editor does not run in the player's current folder")
    wait_until("the editor's window to be iconic (WM_STATE)",
               lambda: s.desktop.wm_state(editor_window) == "Iconic")
    assert not s.desktop.windows(EDITOR_CAPTION), "the iconic editor window is mapped"

    # The player goes on: a quiz can be loaded and started while the editor runs.
    assert player.poll() is None, "the player ended when it started the editor"
    form.click(*FILE1, dy=12)
    form.click(*START)
    s.desktop.dismiss("Before you start")

    # F12 ends the player in the middle of the test, without a report; the editor stays.
    s.desktop.key(form.wid, "F12")
    s.wait_exit(player, "the player to end on F12")
    assert not (s.work / "capitals.orv.txt").exists(), "a report was written on F12"
    assert s.desktop.windows(EDITOR_CAPTION, visible=False), "the editor went with the player"
    assert s.desktop.wm_state(editor_window) == "Iconic"


if __name__ == "__main__":
    Scenario("player_starts_editor").run(body)
