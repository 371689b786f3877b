// The document box on the generated code page 932 text (offscreen platform, no X server):
//
//   bench_documentbox [--benchmark_filter=...]
//
// Each timing ends when the box has painted what the user would see (repaint() returns after
// the paint):
// - SetText: the decoded text into a shown box, painted once (the box's part of Open);
// - Type/<where>: one character typed at the start, the middle or the end, painted;
//   TypeLatency the same with each key timed alone (median and 95th percentile); PaintOnly
//   the floor: a paint without a key;
// - CtrlEnd, PageDown, ScrollTo: the moves and a scroll-bar jump to a random line, painted;
// - SearchAfterEdit: one character typed, then the needle near the end found in the buffer;
// - LongLine: a text of one 10 MB line without a line end, set and painted; TypeInLongLine a
//   key at its start or in its middle, each timed alone;
// - Accessible/<unit>/<text>: one screen reader's query (the character, word, sentence, line,
//   paragraph or whole text (no boundary) at an offset, and the one after it) at random offsets of
//   the 200 MB text (0) or of the 10 MB line (1).

#include "bench/sampletext.h"
#include "bench/widgetbench.h"
#include "common/textfile/textfile.h"
#include "editor/document/search.h"
#include "editor/window/documentbox.h"

#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QFont>
#include <QScrollBar>
#include <QTest>

#include <map>
#include <memory>

namespace {

// The decoded text of about `megabytes` MB, with a needle on its last line.
const QString& sample(int megabytes) {
    return orv::bench::decodedSample(megabytes, "NEEDLE-NEAR-THE-END\r\n");
}

struct Box {
    orv::editor::window::DocumentBox box;
    Box() {
        box.setFont(QFont(QStringLiteral("IPAGothic"), 11));
        box.resize(790, 353);
        box.show();
        QApplication::processEvents();
    }
};

void SetText(benchmark::State& state) {
    const QString& text = sample(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto box = std::make_unique<Box>();
        state.ResumeTiming();
        box->box.setText(text);
        box->box.repaint();
        QApplication::processEvents();
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(SetText)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(SetText)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// A shown box holding the sample of `megabytes` MB.
Box& filledBox(int megabytes) {
    static std::map<int, std::unique_ptr<Box>> boxes;
    std::unique_ptr<Box>& box = boxes[megabytes];
    if (!box) {
        box = std::make_unique<Box>();
        box->box.setText(sample(megabytes));
        box->box.setFocus();
        box->box.repaint();
    }
    return *box;
}

// The caret at the start (0), the middle (1) or the end (2) of the text, painted there.
void placeCaret(Box& box, int64_t where) {
    const qsizetype length = box.box.buffer().length();
    const qsizetype at = where == 0 ? 0 : where == 1 ? length / 2 : length;
    box.box.session().setPosition(at);
    box.box.moveCursor(QTextCursor::NoMove);
    box.box.repaint();
}

void Type(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    placeCaret(box, state.range(1));
    for (auto _ : state) {
        QTest::keyClick(&box.box, Qt::Key_X);
        box.box.repaint();
    }
    box.box.undo();
}
BENCHMARK(Type)
    ->ArgsProduct({{200}, {0, 1, 2}})
    ->ArgNames({"MB", "start|middle|end"})
    ->Unit(benchmark::kMillisecond);

// The floor of the timings above: a paint of the same box without any key.
void PaintOnly(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    for (auto _ : state)
        box.box.repaint();
}
BENCHMARK(PaintOnly)->Arg(200)->Unit(benchmark::kMillisecond);

// Each key timed on its own, key and paint: the median and the 95th percentile as counters.
void TypeLatency(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    placeCaret(box, state.range(1));
    orv::bench::timeEachStep(state, [&] {
        QTest::keyClick(&box.box, Qt::Key_X);
        box.box.repaint();
    });
    box.box.undo();
}
BENCHMARK(TypeLatency)
    ->ArgsProduct({{200}, {0, 1, 2}})
    ->ArgNames({"MB", "start|middle|end"})
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

void CtrlEnd(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    for (auto _ : state) {
        QTest::keyClick(&box.box, Qt::Key_Home, Qt::ControlModifier);
        box.box.repaint();
        QTest::keyClick(&box.box, Qt::Key_End, Qt::ControlModifier);
        box.box.repaint();
    }
    state.SetLabel("Ctrl+Home and Ctrl+End, each painted");
}
BENCHMARK(CtrlEnd)->Arg(200)->Unit(benchmark::kMillisecond);

void PageDown(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    box.box.moveCursor(QTextCursor::Start);
    for (auto _ : state) {
        QTest::keyClick(&box.box, Qt::Key_PageDown);
        box.box.repaint();
    }
}
BENCHMARK(PageDown)->Arg(200)->Unit(benchmark::kMillisecond);

void ScrollTo(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    QScrollBar* bar = box.box.verticalScrollBar();
    quint32 seed = 1;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        bar->setValue(int(seed % quint32(bar->maximum() + 1)));
        box.box.repaint();
    }
}
BENCHMARK(ScrollTo)->Arg(200)->Unit(benchmark::kMillisecond);

void SearchAfterEdit(benchmark::State& state) {
    Box& box = filledBox(int(state.range(0)));
    box.box.moveCursor(QTextCursor::Start);
    const QString needle = QStringLiteral("NEEDLE-NEAR-THE-END");
    for (auto _ : state) {
        QTest::keyClick(&box.box, Qt::Key_X);
        const qsizetype found = orv::editor::document::searchPosition(box.box.buffer(), needle);
        if (found == 0)
            state.SkipWithError("needle not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(SearchAfterEdit)->Arg(200)->Unit(benchmark::kMillisecond);

void LongLine(benchmark::State& state) {
    const QString line(10 * 1000 * 1000, u'表');
    for (auto _ : state) {
        state.PauseTiming();
        auto box = std::make_unique<Box>();
        box->box.setFocus();
        state.ResumeTiming();
        box->box.setText(line);
        box->box.repaint();
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LongLine)->Unit(benchmark::kMillisecond)->Iterations(3);

// A key in a 10 MB line at its start (0) or in its middle (1), each timed alone with its
// paint (the median and the 95th percentile as counters); the first key, which gives the line
// characters of its own, is left out.
void TypeInLongLine(benchmark::State& state) {
    const QString line(10 * 1000 * 1000, u'表');
    Box box;
    box.box.setText(line);
    box.box.setFocus();
    box.box.session().setPosition(state.range(0) == 0 ? 0 : line.size() / 2);
    box.box.moveCursor(QTextCursor::NoMove);
    QTest::keyClick(&box.box, Qt::Key_X);
    box.box.repaint();
    orv::bench::timeEachStep(state, [&] {
        QTest::keyClick(&box.box, Qt::Key_X);
        box.box.repaint();
    });
}
BENCHMARK(TypeInLongLine)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("start|middle")
    ->Iterations(400)
    ->Unit(benchmark::kMillisecond);

void Accessible(benchmark::State& state) {
    static const QAccessible::TextBoundaryType kTypes[] = {
        QAccessible::CharBoundary, QAccessible::WordBoundary,      QAccessible::SentenceBoundary,
        QAccessible::LineBoundary, QAccessible::ParagraphBoundary, QAccessible::NoBoundary};
    const QAccessible::TextBoundaryType type = kTypes[state.range(0)];
    static Box* box = nullptr;
    static int shown = -1;
    if (shown != state.range(1)) {
        delete box;
        box = new Box;
        if (state.range(1) == 0)
            box->box.setText(sample(200));
        else
            box->box.setText(QString(10 * 1000 * 1000, u'表') + QStringLiteral("。次の文。"));
        box->box.repaint();
        shown = int(state.range(1));
    }
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(&box->box)->textInterface();
    const int count = text->characterCount();
    quint32 seed = 1;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        const int offset = int(seed % quint32(count));
        int start = 0;
        int end = 0;
        benchmark::DoNotOptimize(text->textAtOffset(offset, type, &start, &end));
        benchmark::DoNotOptimize(text->textAfterOffset(offset, type, &start, &end));
    }
}
BENCHMARK(Accessible)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return orv::bench::runWidgetBenchmarks(argc, argv);
}
