"""Printing for real: a CUPS daemon of the test's own with a Generic PDF queue that writes into a
file, made the default printer. The editor prints its document twice and quits; the printed PDF
holds the document twice."""

import shutil
import subprocess

from desktop import Scenario, wait_until
from editor import CAPTION_AT_START
from privatecups import PrivateCups

DOCUMENT = "印刷の確認 kardo e2e"


def body(s: Scenario):
    cups = PrivateCups(s.processes)
    s.cleanups.append(cups.remove)
    cups.start()
    assert cups.default_printer().endswith(": e2e-pdf"), cups.default_printer()

    s.type_later(DOCUMENT)
    editor = s.start("kardo", env=cups.env)
    d = s.desktop
    wid = d.wait_window(CAPTION_AT_START, pid=editor.pid)
    d.type(wid, DOCUMENT)
    d.key(wid, "ctrl+f")
    d.key(wid, "ctrl+f")
    d.key(wid, "F4")
    code = s.wait_exit(editor, "the editor to end on F4")
    assert code == 0, f"the editor ended with status {code}"

    jobs = cups.wait_idle()
    assert jobs >= 1, "no print job reached the printer"
    wait_until("the printed file", lambda: cups.output.exists() and cups.output.stat().st_size)
    printed = s.tmp / "printed.pdf"  # kept with the scratch folder when the test fails
    shutil.copyfile(cups.output, printed)
    # The driver may put a printer job language header before the PDF; readers look for the
    # PDF header within the first kilobyte.
    pdf = printed.read_bytes()
    assert b"%PDF-" in pdf[:1024], f"the printer wrote no PDF: {pdf[:80]!r}"
    assert pdf.rstrip().endswith(b"%%EOF") or b"%%EOF" in pdf[-1024:], "the PDF is cut short"
    text = subprocess.run(["pdftotext", "-enc", "UTF-8", str(printed), "-"],
                          capture_output=True, text=True, check=True).stdout
    count = text.count(DOCUMENT)
    assert count == 2, f"the document is printed {count} times:\n{text}\n{cups.error_log()}"


if __name__ == "__main__":
    Scenario("editor_print").run(body)
