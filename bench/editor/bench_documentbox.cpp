// The document box on the generated code page 932 text (offscreen platform, no X server):
//
//   bench_documentbox [--benchmark_filter=...]
//
// - SetText: the decoded text into a shown box, painted once (the box's part of Open);
// - TextAfterEdit: one character typed at the end, then the exact text read back (what Search
//   and Save pay after an edit);
// - TypeAtStart: one character typed at the start (the box lays out the first paragraph of up
//   to 32 lines again and counts its lines);
// - SearchAfterEdit: the same, then the needle near the end found.

#include "document/search.h"
#include "sampletext.h"
#include "textfile/textfile.h"
#include "window/documentbox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The decoded text of about `megabytes` MB, with a needle on its last line.
const QString& sample(int megabytes) {
    static QMap<int, QString> texts;
    auto it = texts.find(megabytes);
    if (it == texts.end()) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(orv::bench::sampleText(qsizetype(megabytes) * 1000 * 1000));
        file.write("NEEDLE-NEAR-THE-END\r\n");
        file.close();
        orv::Result<QString> text = orv::ReadTextFile(path);
        if (!text)
            std::abort();
        it = texts.insert(megabytes, text.value());
    }
    return *it;
}

struct Box {
    kardo::DocumentBox box;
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

void TextAfterEdit(benchmark::State& state) {
    const QString& text = sample(int(state.range(0)));
    Box box;
    box.box.setText(text);
    box.box.setFocus();
    box.box.moveCursor(QTextCursor::End);
    for (auto _ : state) {
        QTest::keyClick(&box.box, Qt::Key_X);
        benchmark::DoNotOptimize(box.box.text().size());
    }
}
BENCHMARK(TextAfterEdit)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void TypeAtStart(benchmark::State& state) {
    const QString& text = sample(int(state.range(0)));
    Box box;
    box.box.setText(text);
    box.box.setFocus();
    box.box.moveCursor(QTextCursor::Start);
    for (auto _ : state)
        QTest::keyClick(&box.box, Qt::Key_X);
}
BENCHMARK(TypeAtStart)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

void SearchAfterEdit(benchmark::State& state) {
    const QString& text = sample(int(state.range(0)));
    Box box;
    box.box.setText(text);
    box.box.setFocus();
    box.box.moveCursor(QTextCursor::Start);
    const QString needle = QStringLiteral("NEEDLE-NEAR-THE-END");
    for (auto _ : state) {
        QTest::keyClick(&box.box, Qt::Key_X);
        const qsizetype found = kardo::searchPosition(box.box.text(), needle);
        if (found == 0)
            state.SkipWithError("needle not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(SearchAfterEdit)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless told otherwise: the box's own work, not an X server's.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
