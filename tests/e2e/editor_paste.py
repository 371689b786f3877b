"""Pastes from other programs, as a user meets them: whatever another program puts on the
clipboard or the primary selection (a picture only, URLs only, Japanese text, a long text), or
nothing at all once that program has quit, Ctrl+V, Shift+Insert and a middle click in the
document box insert the text when there is text and nothing otherwise, and the editor goes on.
xclip plays the other program."""

import struct
import time
import zlib

from desktop import Form, Scenario, run
from editor import CAPTION_AT_START, CLIENT, DOCUMENT, caption


def png(width=4, height=4):
    """A small red picture."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    rows = b"".join(b"\x00" + b"\xff\x00\x00" * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


# Line ends as the document holds them (CR LF), so that the text comes back byte for byte.
LONG = "".join(f"{i:05d} 長い文の貼りつけ\r\n" for i in range(20000))

# name, xclip target (None: nobody holds the selection), data, the text that a paste inserts
OFFERS = [
    ("nothing", None, b"", ""),
    ("picture", "image/png", png(), ""),
    # As a stock text box does, URLs are pasted as their text.
    ("URLs", "text/uri-list", b"file:///tmp/quiz.orv\r\n", "file:///tmp/quiz.orv"),
    ("Japanese text", "UTF8_STRING", "貼りつけ～テスト\r\n二行目".encode(), "貼りつけ～テスト\r\n二行目"),
    ("long text", "UTF8_STRING", LONG.encode(), LONG),
    # Other programs here end lines with LF: each becomes a CR LF line end of the file.
    ("lines ended by LF", "UTF8_STRING", "一行目\n二行目\n".encode(), "一行目\r\n二行目\r\n"),
]
WAYS = [("ctrl+v", "clipboard"), ("shift+Insert", "clipboard"), ("middle click", "primary")]


def body(s: Scenario):
    editor = s.start("kardo")
    d = s.desktop
    form = Form(d, d.wait_window(CAPTION_AT_START, pid=editor.pid), *CLIENT)
    wid = form.wid
    holder = None
    number = 0
    for offer, target, data, text in OFFERS:
        for way, selection in WAYS:
            number += 1
            # Another program holds the selection, or held it and has quit.
            source = s.tmp / f"offer{number}"
            source.write_bytes(data)
            holder = s.processes.start(
                ["xclip", "-quiet", "-selection", selection, "-t", target or "UTF8_STRING",
                 "-i", str(source)], name=f"xclip{number}")
            time.sleep(0.3)
            if target is None:
                holder.terminate()
                holder.wait(10)
                time.sleep(0.3)

            form.click(*DOCUMENT)
            d.key(wid, "Delete")  # New: an empty document
            if way == "middle click":
                form.click(*DOCUMENT)
                x, y = form.point(DOCUMENT[0] + DOCUMENT[2] / 2, DOCUMENT[1] + DOCUMENT[3] / 2)
                d.activate(wid)
                r = run(["xdotool", "mousemove", "--window", str(wid), str(x), str(y),
                                    "click", "2"])
                assert r.returncode == 0, r.stderr
            else:
                d.key(wid, way)
            name = f"paste{number}.txt"
            d.key(wid, "alt+z")
            d.key(wid, "ctrl+a")
            d.type(wid, name)
            d.key(wid, "ctrl+d")
            d.wait_title(wid, caption(name), timeout=30)
            expected = (text + "\r\n").encode("cp932")
            saved = (s.work / name).read_bytes()
            assert saved == expected, (
                f"{offer}, {way}: saved {len(saved)} bytes {saved[:60]!r}, "
                f"expected {len(expected)} {expected[:60]!r}")
            assert editor.poll() is None, f"{offer}, {way}: the editor ended"
            if holder.poll() is None:
                holder.terminate()
                holder.wait(10)


if __name__ == "__main__":
    Scenario("editor_paste").run(body)
