"""What the clipboard and the primary selection offer to the programs under test: text of every
kind, only a picture, only file addresses, bytes of no known type, or nothing at all (no owner,
as after the program that copied has quit). An offer is an xclip process of its own that owns
the selection until someone else takes it; it is stopped by its process id."""

import os
import random
import struct
import subprocess
import zlib
from pathlib import Path


def png(width=3, height=2):
    """A small valid PNG picture."""
    raw = b"".join(b"\x00" + bytes([200, 30, 30]) * width for _ in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2,
                                                             0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def texts(rng: random.Random):
    """Texts that a clipboard may hold, as UTF-8 bytes."""
    return [
        "貼り付けた文字列".encode(),
        b"plain ascii",
        "行一\r\n行二\r\n".encode(),
        "lone\nLF\rCR\r\n".encode(),
        "区切り\u2028段落\u2029終わり".encode(),
        "NUL\x00inside\x00".encode(),
        "私用領域\ue000\uf8ff".encode(),
        "～∥－￠￡￢〜‖−¢£¬—¥‾①ⅰ髙ｶﾀｶﾅ\t".encode(),
        "😀 astral".encode(),
        b"",
        ("長い行" * rng.randint(100, 2000)).encode(),
        ("".join(f"line {i}\r\n" for i in range(rng.randint(100, 1000)))).encode(),
    ]


class Clipboard:
    def __init__(self, x, scratch: Path, env, rng: random.Random):
        self.x = x
        self.dir = scratch / "clipboard"
        self.dir.mkdir(exist_ok=True)
        self.env = env
        self.rng = rng
        self.owners = {}  # selection -> Popen
        self.picture = self.dir / "picture.png"
        self.picture.write_bytes(png())

    def _stop(self, selection):
        proc = self.owners.pop(selection, None)
        if proc is not None and proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()

    def _offer(self, selection, data: bytes, target=None):
        self._stop(selection)
        path = self.dir / f"{selection}.bin"
        path.write_bytes(data)
        argv = ["xclip", "-quiet", "-selection", selection, "-i", str(path)]
        if target:
            argv[1:1] = ["-t", target]
        self.owners[selection] = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                                  stdout=subprocess.DEVNULL,
                                                  stderr=subprocess.DEVNULL)

    def change(self, selection):
        """Gives the selection a random new offer; says what it offers."""
        kind = self.rng.choice(["text", "text", "text", "picture", "uris", "bytes", "nothing",
                                "nothing"])
        if kind == "text":
            data = self.rng.choice(texts(self.rng))
            self._offer(selection, data)
            return f"{selection}: text of {len(data)} bytes"
        if kind == "picture":
            self._offer(selection, self.picture.read_bytes(), "image/png")
            return f"{selection}: only a picture"
        if kind == "uris":
            self._offer(selection, f"file://{self.picture}\r\n".encode(), "text/uri-list")
            return f"{selection}: only a file address"
        if kind == "bytes":
            self._offer(selection, os.urandom(self.rng.randint(0, 300)),
                        "application/octet-stream")
            return f"{selection}: bytes of no text type"
        self._stop(selection)
        self.x.clear_selection(selection)
        return f"{selection}: nothing"

    def stop(self):
        for selection in list(self.owners):
            self._stop(selection)
