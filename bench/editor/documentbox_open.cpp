// documentbox_open FILE [--search NEEDLE]
//
// One Open of FILE as the editor does it: ReadTextFile, the text into a shown document box of
// the editor's size and font, the box painted once. Prints the time of each step and the peak
// resident size (VmHWM). With --search, then types one character at the end of the document
// and times the Search that follows (the box's text read back, the needle found).
//
// For a profile, on the offscreen platform:
//   valgrind --tool=callgrind ./documentbox_open FILE -platform offscreen

#include "common/textfile/textfile.h"
#include "editor/document/linebuffer.h"
#include "editor/document/search.h"
#include "editor/window/documentbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFont>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

double peakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: documentbox_open FILE [--search NEEDLE]\n");
        return 2;
    }
    const qsizetype searchAt = args.indexOf(QStringLiteral("--search"));
    const QString needle = searchAt > 0 && searchAt + 1 < args.size() ? args[searchAt + 1] : "";

    orv::editor::window::DocumentBox box;
    box.setFont(QFont(QStringLiteral("IPAGothic"), 11));
    box.resize(790, 353);
    box.show();
    QApplication::processEvents();
    std::printf("before: VmHWM %.1f MiB\n", peakMiB());

    QElapsedTimer timer;
    timer.start();
    // As the editor's Open reads it: with the bytes kept for a Save, the lines found meanwhile.
    auto kept = std::make_shared<orv::textfile::KeptBytes>();
    orv::editor::document::LineScan lines;
    orv::core::Result<QString> text = orv::textfile::ReadTextFile(args[1], kept.get(), &lines);
    if (!text) {
        std::fprintf(stderr, "%s\n", qPrintable(text.failure().reason));
        return 1;
    }
    const qint64 read = timer.restart();
    box.setText(text.value(), kept->codes.empty() ? nullptr : std::move(kept), &lines);
    text = orv::core::Result<QString>(QString());
    const qint64 set = timer.restart();
    box.repaint();
    QApplication::processEvents();
    const qint64 painted = timer.restart();
    std::printf("read %lld ms, setText %lld ms, paint %lld ms, total %lld ms; VmHWM %.1f MiB\n",
                read, set, painted, read + set + painted, peakMiB());

    if (searchAt > 0) {
        box.setFocus();
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, "x");
        timer.restart();
        const qsizetype found = orv::editor::document::searchPosition(box.text(), needle);
        std::printf("Search after an edit: %lld ms (found at %lld); VmHWM %.1f MiB\n",
                    timer.elapsed(), qlonglong(found), peakMiB());
    }
    return 0;
}
