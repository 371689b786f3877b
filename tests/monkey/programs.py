"""What the random-input run knows of each program's window: its caption, which elements it
clicks and how often, its keys, and the files that its scratch folder starts with. The client
area and the elements' places in twips (where clicks land) come from the window's own element
table, which the build exports (generated/elements/<program>.json in the build tree)."""

import json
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


def element_table(build: Path, program: str):
    """The client area's size and each element's place in the client area, in twips, from the
    element table that the build exported: (width, height), {name: (left, top, width, height)}.
    A row inside a frame is placed from the frame's corner."""
    path = build / "generated" / "elements" / f"{program}.json"
    try:
        table = json.loads(path.read_text(encoding="utf-8"))
    except FileNotFoundError:
        raise SystemExit(f"monkey: {path} is missing: build the target {program}_element_table")
    rows = {row["name"]: row for row in table["elements"]}

    def corner(name):
        if name == "client":
            return 0, 0
        row = rows[name]
        left, top = corner(row["parent"])
        return left + row["left"], top + row["top"]

    places = {name: (*corner(name), row["width"], row["height"]) for name, row in rows.items()}
    return (table["client"]["width"], table["client"]["height"]), places


class Program:
    name = ""
    caption = None  # the main window's caption at start
    weights = {}  # the elements that clicks land on: name -> weight
    keys = []  # (key, weight)
    menus = []  # Alt keys that open a menu
    quit_keys = []  # keys that end the program
    resizable = False
    # From the build's element table (load): the client area's size in twips, and for each
    # element of weights: name -> (left, top, width, height, weight).
    client = (0, 0)
    elements = {}

    def load(self, build: Path):
        self.client, places = element_table(build, self.name)
        self.elements = {name: (*places[name], weight) for name, weight in self.weights.items()}

    def is_main(self, title):
        raise NotImplementedError

    def fixtures(self, work: Path, rng: random.Random):
        raise NotImplementedError


class Editor(Program):
    name = "kardo"
    caption = "カルドリン - 文書1.txt"
    weights = {"Drive1": 3, "Dir1": 4, "File1": 8, "ファイル名": 1, "fbox": 5, "Command2": 4,
               "Command3": 3, "Command4": 2, "Command1": 2, "T3": 2, "Command6": 2, "T4": 3,
               "Command7": 3, "z": 1, "T2": 2, "Command5": 2, "T": 40}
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
    weights = {"Drive1": 2, "Dir1": 4, "File1": 12, "Text2": 2, "Text3": 4, "Command2": 3,
               "Text4": 3, "Text5": 15,
               # Answer in the answering layout; Quit, which ends the program and lies in the
               # same place, in the choosing one.
               "Command4": 2}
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
