// The editor's safety net on the generated code page 932 text of 200 MB, read as Open reads it:
//
//   bench_safetynet [--benchmark_filter=...]
//
// - DiscardUnchanged: New, F4 or Open on a text that was not edited since it was opened: no
//   character is looked at;
// - DiscardEditedBack: the same after edits that led back to the opened text: one exact
//   comparison of the whole text; its peer CompareFlat compares the same two strings with
//   QString's operator== directly; DiscardEditedBackAfterSave the same after a Save, where the
//   saved text is known by its digest only (the text is hashed again);
// - WriteUnsaved: the unsaved copy of a changed text written (compared, encoded, written,
//   synced and renamed into place), to its end; WriteUnsavedWindow only the part that the
//   window waits for (the rest goes on beside it); their peer Save writes the same text with
//   WriteTextFile, as Save does;
// - KeepDiscarded: a changed text kept among the discarded ones (written, named, pruned).
//
// The window's share when the document is a line buffer (as in the editor), on texts of 50, 200
// and 1000 MB with one character typed at the start:
// - TakeSnapshot: the snapshot that the unsaved copy, a Save and a discarded copy are taken
//   from (a pointer a block); its letting go is the writing thread's;
// - UnsavedFromSnapshot: writeUnsaved() until it returns (the snapshot taken, the thread
//   started; the comparison and the writing go on beside the window), after the first copy;
// - DiscardFromSnapshot: New on the changed text, less the time that the work (comparison,
//   writing the copy) runs on its thread while the window answers.

#include "bench/sampletext.h"
#include "common/textfile/textfile.h"
#include "editor/document/linebuffer.h"
#include "editor/keep/safetynet.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <thread>

using orv::editor::keep::SafetyNet;

namespace {

constexpr int kMegabytes = 200;

// The decoded text, as Open gives it.
const QString& sample() {
    static const QString text = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(orv::bench::sampleText(qsizetype(kMegabytes) * 1000 * 1000));
        file.close();
        orv::core::Result<QString> read = orv::textfile::ReadTextFile(path);
        if (!read)
            std::abort();
        return read.value();
    }();
    return text;
}

// The same characters in a buffer of their own, as the document box gives them after an edit.
QString copyOf(const QString& text) {
    return QString(text.constData(), text.size());
}

struct Net {
    QTemporaryDir dir;
    QString document;
    SafetyNet net{[this] { return document; }, [] { return QStringLiteral("sample.txt"); }};
    Net() { net.setFolder(dir.filePath(QStringLiteral("kardo"))); }
    // The opened text with its first character changed, as the net has been told.
    void edit() {
        net.setClean(sample());
        document = copyOf(sample());
        document[0] = QLatin1Char('x');
        net.noteEdit();
    }
};

void DiscardUnchanged(benchmark::State& state) {
    Net n;
    n.document = sample();
    for (auto _ : state) {
        n.net.setClean(sample());
        n.net.keepDiscarded();
    }
}

void DiscardEditedBack(benchmark::State& state) {
    Net n;
    n.document = copyOf(sample());
    for (auto _ : state) {
        n.net.setClean(sample());
        n.net.noteEdit();
        n.net.keepDiscarded();
    }
    state.SetBytesProcessed(state.iterations() * sample().size() * 2);
}

void DiscardEditedBackAfterSave(benchmark::State& state) {
    Net n;
    n.document = copyOf(sample());
    for (auto _ : state) {
        state.PauseTiming();
        n.net.setSaved(sample());
        n.net.noteEdit();
        state.ResumeTiming();
        n.net.keepDiscarded();
    }
    state.SetBytesProcessed(state.iterations() * sample().size() * 2);
}

void CompareFlat(benchmark::State& state) {
    const QString other = copyOf(sample());
    for (auto _ : state)
        benchmark::DoNotOptimize(other == sample());
    state.SetBytesProcessed(state.iterations() * sample().size() * 2);
}

void WriteUnsaved(benchmark::State& state) {
    Net n;
    n.edit();
    for (auto _ : state) {
        n.net.writeUnsaved();
        n.net.waitForWrites();
    }
    state.SetBytesProcessed(state.iterations() * sample().size() * 2);
}

void WriteUnsavedWindow(benchmark::State& state) {
    Net n;
    n.edit();
    for (auto _ : state) {
        n.net.writeUnsaved();
        state.PauseTiming();
        n.net.waitForWrites();
        state.ResumeTiming();
    }
}

void Save(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.txt"));
    const QString text = copyOf(sample());
    for (auto _ : state) {
        if (!orv::textfile::WriteTextFile(path, text))
            state.SkipWithError("the write failed");
    }
    state.SetBytesProcessed(state.iterations() * sample().size() * 2);
}

void KeepDiscarded(benchmark::State& state) {
    Net n;
    for (auto _ : state) {
        state.PauseTiming();
        n.net.setClean(sample());
        n.document = copyOf(sample());
        n.document[0] = QLatin1Char('x');
        n.net.noteEdit();
        QDir(n.dir.filePath(QStringLiteral("kardo/discarded"))).removeRecursively();
        state.ResumeTiming();
        n.net.keepDiscarded();
    }
    state.SetBytesProcessed(state.iterations() * sample().size() * 2);
}

// A line buffer that holds the opened text with its first character typed, the net taking its
// snapshots.
struct Buffered {
    QTemporaryDir dir;
    orv::editor::document::LineBuffer buffer;
    SafetyNet net{[this] { return buffer.text(); }, [] { return QStringLiteral("sample.txt"); }};
    explicit Buffered(int megabytes) {
        const QString& text = orv::bench::decodedSample(megabytes, {});
        buffer.setText(text);
        net.setFolder(dir.filePath(QStringLiteral("kardo")));
        net.setSnapshots([this] {
            return std::make_shared<orv::editor::document::LineBufferText>(buffer.snapshot());
        });
        net.setClean(text);
        edit();
    }
    void edit() {
        buffer.insert(0, u"x");
        net.noteEdit();
    }
};

void TakeSnapshot(benchmark::State& state) {
    Buffered b(int(state.range(0)));
    for (auto _ : state) {
        auto snapshot =
            std::make_shared<orv::editor::document::LineBufferText>(b.buffer.snapshot());
        benchmark::DoNotOptimize(snapshot);
        state.PauseTiming();
        snapshot.reset();
        b.edit(); // the block is the buffer's own again
        state.ResumeTiming();
    }
    state.counters["blocks"] = double(b.buffer.blockCount());
}

void UnsavedFromSnapshot(benchmark::State& state) {
    Buffered b(int(state.range(0)));
    // The first copy takes the copy's place (the folder made, its lock taken) once.
    b.net.writeUnsaved();
    b.net.waitForWrites();
    b.edit();
    for (auto _ : state) {
        b.net.writeUnsaved();
        state.PauseTiming();
        b.net.waitForWrites();
        b.edit();
        state.ResumeTiming();
    }
}

void DiscardFromSnapshot(benchmark::State& state) {
    Buffered b(int(state.range(0)));
    using Clock = std::chrono::steady_clock;
    Clock::duration window{};
    Clock::time_point from;
    b.net.setWaiting([&](const std::function<orv::core::Status()>& work) {
        window += Clock::now() - from;
        orv::core::Status status = orv::core::success();
        std::thread([&] { status = work(); }).join();
        from = Clock::now();
        return status;
    });
    for (auto _ : state) {
        window = {};
        from = Clock::now();
        if (!b.net.keepBeforeDiscarding(SafetyNet::Discard::New))
            state.SkipWithError("the copy was not kept");
        window += Clock::now() - from;
        state.SetIterationTime(std::chrono::duration<double>(window).count());
        b.net.setClean(orv::bench::decodedSample(int(state.range(0)), {}));
        // The copies go; the folder stays, as it does in use.
        QDir discarded(b.dir.filePath(QStringLiteral("kardo/discarded")));
        for (const QString& name : discarded.entryList(QDir::Files))
            discarded.remove(name);
        b.edit();
    }
}

} // namespace

BENCHMARK(TakeSnapshot)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(UnsavedFromSnapshot)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(DiscardFromSnapshot)
    ->Arg(50)
    ->Arg(200)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();
BENCHMARK(DiscardUnchanged);
BENCHMARK(DiscardEditedBack)->Unit(benchmark::kMillisecond);
BENCHMARK(DiscardEditedBackAfterSave)->Unit(benchmark::kMillisecond);
BENCHMARK(CompareFlat)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteUnsaved)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(WriteUnsavedWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(Save)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(KeepDiscarded)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the net's timer
    benchmark::Initialize(&argc, argv);
    sample();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
