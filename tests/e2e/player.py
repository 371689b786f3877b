"""The player's main window as a user meets it: its caption, client area and the places of the
elements that the tests click, in twips, and the worked example quiz with its grade report."""

CAPTION = "ORVELLO Ver1.10"
CLIENT = (4695, 4995)

# left, top, width, height
FILE1 = (1920, 120, 2775, 1890)
START = (1560, 3840, 1575, 375)  # Command2
TEXT5 = (360, 3960, 3975, 375)
ANSWER = (1680, 4440, 1335, 495)  # Command4


def crlf(lines):
    return "".join(line + "\r\n" for line in lines).encode("cp932")


WORKED_EXAMPLE = crlf([
    "Sample quiz for the player",
    "#title:World capitals",
    "#teacher:Geography club",
    "#mtitle:Before you start",
    "#mwindow:Type each answer in English.",
    "Good luck!;",
    "#1q:What is the capital of France?;",
    "#1a:Paris;",
    "#2q:What is the capital of Japan?;",
    "#2a:Tokyo;",
])

WORKED_EXAMPLE_REPORT = crlf([
    "問題ファイルcapitals.orvの成績",
    "タイトル：World capitals\u3000作者名：Geography club",
    "No.1:正解",
    "No.2:不正解。答えは、Tokyo",
    "以上",
])


def answer_worked_example(s, form):
    """With the worked example alone in the folder: choose it, Start, dismiss the author's
    message and answer Paris and tokyo, so that the end box comes next."""
    # The only quiz in the folder is the first row of the file list.
    form.click(*FILE1, dy=12)
    form.click(*START)
    s.desktop.dismiss("Before you start")
    for typed in ("Paris", "tokyo"):
        form.click(*TEXT5)
        s.desktop.type(form.wid, typed)
        form.click(*ANSWER)
