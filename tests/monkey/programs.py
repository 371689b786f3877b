"""What the random-input run knows of each program's window: its caption, the client area and
the places of its elements in twips (where clicks land), its keys, and the files that its
scratch folder starts with."""

import random
from pathlib import Path

# Characters typed as Japanese text; each gets a key of its own before the program starts.
JAPANESE = ("あいうえおかきくけこさしすせそんアイウエオカキクケコー漢字表示検索文書問題解答正解"
            "日本語東京ｶﾀｶﾅ①ⅰ髙～∥－￥〜‖−、。「」・…　")

MOVES = ["Left", "Right", "Up", "Down", "Home", "End", "Page_Up", "Page_Down"]
COMMON_KEYS = (
    ["BackSpace", "ctrl+BackSpace", "ctrl+Delete", "Return", "shift+Return", "KP_Enter",
     "shift+KP_Enter", "Tab", "shift+Tab", "Escape", "Menu", "shift+F10", "Insert", "space",
     "ctrl+a", "ctrl+c", "ctrl+x", "ctrl+v", "shift+Insert", "ctrl+Insert", "shift+Delete",
     "ctrl+z", "ctrl+y", "ctrl+shift+z", "ctrl+Home", "ctrl+End", "ctrl+shift+Home",
     "ctrl+shift+End", "F6", "F7", "F8", "F9", "F10", "F11", "alt+space"]
    + MOVES + [f"shift+{k}" for k in MOVES] + [f"ctrl+{k}" for k in MOVES[:4]]
    + [f"ctrl+shift+{k}" for k in MOVES[:4]])


def crlf(*lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


class Program:
    name = ""
    caption = None  # the main window's caption at start
    client = (0, 0)
    elements = {}  # name -> (left, top, width, height, weight)
    keys = []  # (key, weight)
    menus = []  # Alt keys that open a menu
    quit_keys = []  # keys that end the program
    resizable = False

    def is_main(self, title):
        raise NotImplementedError

    def fixtures(self, work: Path, rng: random.Random):
        raise NotImplementedError


class Editor(Program):
    name = "kardo"
    caption = "カルドリン - 文書1.txt"
    client = (11880, 8310)
    elements = {
        "Drive1": (120, 360, 2295, 300, 3),
        "Dir1": (120, 840, 2295, 1140, 4),
        "File1": (2520, 360, 2775, 1530, 8),
        "ファイル名": (5400, 360, 1215, 255, 1),
        "fbox": (6480, 360, 1815, 270, 5),
        "Command2": (5520, 720, 735, 375, 4),
        "Command3": (6240, 720, 735, 375, 3),
        "Command4": (6960, 720, 735, 375, 2),
        "Command1": (7680, 720, 735, 375, 2),
        "T3": (8640, 480, 615, 270, 2),
        "Command6": (9480, 480, 855, 255, 2),
        "T4": (8640, 1320, 1695, 270, 3),
        "Command7": (8640, 1680, 615, 255, 3),
        "z": (9360, 1680, 495, 255, 1),
        "T2": (5640, 1440, 2655, 270, 2),
        "Command5": (5760, 1800, 975, 255, 2),
        "T": (0, 2280, 11850, 5295, 40),
    }
    keys = ([(k, 1) for k in ("F1", "F2", "F3", "F5", "F12")]
            + [("Delete", 3), ("ctrl+d", 2), ("ctrl+f", 1)]
            + [(k, 1) for k in COMMON_KEYS])
    menus = ["alt+f", "alt+d", "alt+h"]
    quit_keys = ["F4"]
    resizable = True
    field_values = {
        "T3": ["11", "11.25", "8", "72", "0", "-3", "1e9", "abc", "", "11,5", "100", "0.01",
               "９", "nan", "inf"],
        "T2": ["ＭＳ Ｐゴシック", "ＭＳ ゴシック", "IPAGothic", "", "no such font", "Noto Sans CJK JP",
               "x" * 300],
    }

    def is_main(self, title):
        return title is not None and title.startswith("カルドリン - ")

    def fixtures(self, work: Path, rng: random.Random):
        # Small enough that the slowest command under the sanitizers (Print at a large font,
        # where malloc is many times slower than without them) answers well within the ping's
        # 10 s; large texts are the benchmarks' work.
        (work / "quiz.orv").write_bytes(crlf("#title:漢字の読み", "#1q:東京;", "#1a:とうきょう;"))
        (work / "lines.txt").write_bytes(
            b"".join(crlf(f"{i}行目 表示 ～∥－ ｶﾀｶﾅ") for i in range(300)) + b"last\rCR\nLF")
        (work / "empty.txt").write_bytes(b"")
        (work / "binary.bin").write_bytes(bytes(rng.getrandbits(8) for _ in range(4000)))
        (work / "long-line.txt").write_bytes("長い行".encode("cp932") * 1000)
        (work / "many-lines.txt").write_bytes(b"x\r\n" * 5000)
        sub = work / "フォルダー"
        sub.mkdir()
        (sub / "中の文書.txt").write_bytes(crlf("フォルダーの中"))


class Player(Program):
    name = "orvello"
    caption = "ORVELLO Ver1.10"
    client = (4695, 4995)
    elements = {
        "Drive1": (0, 120, 1815, 300, 2),
        "Dir1": (0, 480, 1815, 1560, 4),
        "File1": (1920, 120, 2775, 1890, 12),
        "Text2": (0, 2640, 4695, 495, 2),
        "Text3": (0, 3360, 4695, 375, 4),
        "Command2": (1560, 3840, 1575, 375, 3),
        "Text4": (360, 600, 3975, 3255, 3),
        "Text5": (360, 3960, 3975, 375, 15),
        # Answer in the answering layout; Quit, which ends the program, in the choosing one.
        "Command4": (1680, 4440, 1335, 495, 2),
    }
    keys = ([(k, 1) for k in ("F1", "F2", "F3", "F4", "F5", "Delete")]
            + [(k, 1) for k in COMMON_KEYS])
    menus = ["alt+e", "alt+h"]
    quit_keys = ["F12"]
    field_values = {}

    def is_main(self, title):
        return title == self.caption

    def fixtures(self, work: Path, rng: random.Random):
        examples = Path(__file__).resolve().parents[2] / "examples"
        for quiz in examples.glob("*.orv"):
            (work / quiz.name).write_bytes(quiz.read_bytes())
        (work / "日本語.orv").write_bytes(crlf(
            "#title:漢字", "#teacher:先生", "#mtitle:はじめに", "#mwindow:漢字で答えてください。",
            "がんばって;", "#1q:にほん;", "#1a:日本;", "#2q:とうきょう;", "#2a:東京;",
            "#3q:～;", "#3a:〜;"))
        (work / "no-terminator.orv").write_bytes(crlf("#title:終わりがない", "#1q:質問"))
        (work / "no-questions.orv").write_bytes(crlf("#title:問題なし;", "#teacher:;"))
        (work / "long-title.orv").write_bytes(crlf("#title:" + "長" * 40000 + ";",
                                                   "#1q:q;", "#1a:a;"))
        (work / "many.orv").write_bytes(crlf("#title:many;", "#teacher:t;",
                                             *[f"#{i}q:{i}+{i}?;#{i}a:{2 * i};"
                                               for i in range(1, 60)]))
        sub = work / "フォルダー"
        sub.mkdir()
        (sub / "中.orv").write_bytes(crlf("#title:中;", "#1q:a;", "#1a:a;"))


PROGRAMS = {p.name: p for p in (Editor(), Player())}
