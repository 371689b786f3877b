// The document's line buffer on the generated code page 932 text, read as Open reads it:
//
//   bench_linebuffer [--benchmark_filter=...]     (ORV_BENCH_1GB=1 adds the 1 GB text)
//
// - Build: the buffer made from the decoded text, with the memory it adds at its peak (the
//   text is shared, not copied: the growth is the lines' own bookkeeping);
// - Type/…: one character typed at the start, the middle or the end, again and again;
//   TypeAlternating types at the start and the end in turn, so that every key has to fix up
//   the cached block starts of the whole text; EnterAndJoin makes and removes a line end;
//   EnterRepeated and JoinRepeated type 20,000 line ends, or BackSpace over as many, in turn;
// - Locate: lineStart, lineOf, lfPosition and positionFromLf of random lines and positions,
//   then the same right after an edit at the start (the first look-up after it fixes the cache
//   up);
// - PasteAndRemove: 10 MB pasted into the middle and removed again; RemoveAll: Select all and
//   Delete;
// - IndexOfAfterEdit: a character typed, then the needle near the end searched; its peer
//   IndexOfFlat searches the unedited flat string with QStringView::indexOf;
// - TextAfterEdit: a character typed, then the whole text put together; its peer CopyFlat
//   copies the same number of characters into a new QString (allocation and memcpy);
// - LongLine…: a text of 10 million characters without a line end: the first edit (which
//   copies the line once), typing and BackSpace in its middle and at its end, Enter and
//   BackSpace over the new line end in its middle.

#include "bench/sampletext.h"
#include "common/textfile/textfile.h"
#include "editor/document/linebuffer.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QRandomGenerator>

#include <cstdlib>
#include <cstring>

using orv::editor::document::LineBuffer;

namespace {

const QString kNeedle = QStringLiteral("NEEDLE-NEAR-THE-END");

// The decoded text of about `megabytes` MB, with the needle on its last but one line.
const QString& sample(int megabytes) {
    return orv::bench::decodedSample(megabytes, "NEEDLE-NEAR-THE-END\r\n\x8D\xC5\x8C\xE3\r\n");
}

// Ten million characters of the sample without its line ends: one line.
const QString& longLine() {
    static const QString text = [] {
        QString s = sample(50).left(12'000'000);
        s.remove(u'\r').remove(u'\n');
        s.truncate(10'000'000);
        return s;
    }();
    return text;
}

double statusMiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toDouble() /
                   1024.0;
    }
    return -1;
}

// Starts the peak resident size (VmHWM) afresh from the present size.
bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

constexpr double kMiB = 1024.0 * 1024.0;

void Build(benchmark::State& state) {
    const QString& text = sample(int(state.range(0)));
    double growth = 0;
    qsizetype lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool peakReset = resetPeak();
        const double before = statusMiB("VmRSS:");
        state.ResumeTiming();
        auto buffer = std::make_unique<LineBuffer>(text);
        state.PauseTiming();
        growth = statusMiB("VmHWM:") - before;
        lines = buffer->lineCount();
        if (!peakReset || buffer->line(0).data() != text.constData())
            state.SkipWithError("the peak cannot be reset, or the text was copied");
        buffer.reset();
        state.ResumeTiming();
    }
    const double textMiB = double(text.size()) * 2 / kMiB;
    state.counters["text_MiB"] = textMiB;
    state.counters["peak_growth_MiB"] = growth;
    state.counters["growth_per_text"] = growth / textMiB;
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(Build)->Arg(50)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(3);

enum Where { Start, Middle, End };

qsizetype place(const LineBuffer& buffer, Where where) {
    switch (where) {
    case Start:
        return 0;
    case Middle:
        return buffer.lineStart(buffer.lineCount() / 2) + 3;
    case End:
        break;
    }
    return buffer.length();
}

void Type(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const Where where = Where(state.range(0));
    for (auto _ : state) {
        buffer.insert(place(buffer, where), u"x");
        benchmark::DoNotOptimize(buffer.length());
    }
}
BENCHMARK(Type)
    ->ArgName("start0_middle1_end2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

void TypeAlternating(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    bool atStart = true;
    for (auto _ : state) {
        buffer.insert(atStart ? 0 : buffer.length(), u"x");
        atStart = !atStart;
    }
}
BENCHMARK(TypeAlternating)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void Backspace(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const Where where = Where(state.range(0));
    qsizetype at = where == Start ? 1 : place(buffer, where);
    for (auto _ : state) {
        if (where == Start) {
            buffer.remove(0, 1);
        } else {
            at = std::min(at, buffer.length()) - 1;
            buffer.remove(at, 1);
        }
    }
}
BENCHMARK(Backspace)
    ->ArgName("start0_middle1_end2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

// Enter in the middle of a line, then BackSpace over the new line end.
void EnterAndJoin(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const qsizetype at = place(buffer, Middle);
    for (auto _ : state) {
        buffer.insert(at, u"\r\n");
        buffer.remove(at, 2);
    }
}
BENCHMARK(EnterAndJoin)->Unit(benchmark::kMicrosecond);

// Lines typed one after another in the middle (Enter again and again: blocks fill and split),
// then BackSpace over line ends one after another (blocks shrink and merge).
void EnterRepeated(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    qsizetype at = place(buffer, Middle);
    for (auto _ : state) {
        buffer.insert(at, u"\r\n");
        at += 2;
    }
}
BENCHMARK(EnterRepeated)->Unit(benchmark::kMicrosecond)->Iterations(20000);

void JoinRepeated(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const qsizetype line = buffer.lineCount() / 2;
    for (auto _ : state)
        buffer.remove(buffer.lineStart(line) - 2, 2);
}
BENCHMARK(JoinRepeated)->Unit(benchmark::kMicrosecond)->Iterations(20000);

// 10 MB of the sample pasted into the middle of the 200 MB text, then undone as a remove.
void PasteAndRemove(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const QString& pasted = sample(10);
    const qsizetype at = place(buffer, Middle);
    for (auto _ : state) {
        buffer.insert(at, pasted);
        buffer.remove(at, pasted.size());
    }
}
BENCHMARK(PasteAndRemove)->Unit(benchmark::kMillisecond);

// Select all and Delete on the 200 MB text.
void RemoveAll(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = std::make_unique<LineBuffer>(sample(200));
        state.ResumeTiming();
        buffer->remove(0, buffer->length());
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(RemoveAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void Locate(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const bool afterEdit = state.range(0) != 0;
    QRandomGenerator random(1);
    for (auto _ : state) {
        if (afterEdit) {
            state.PauseTiming();
            buffer.insert(0, u"x");
            state.ResumeTiming();
        }
        const qsizetype line = random.bounded(buffer.lineCount());
        benchmark::DoNotOptimize(buffer.lineStart(line));
        benchmark::DoNotOptimize(buffer.lineOf(random.bounded(buffer.length())));
        benchmark::DoNotOptimize(buffer.lfPosition(random.bounded(buffer.length())));
        benchmark::DoNotOptimize(buffer.positionFromLf(random.bounded(buffer.lfLength())));
    }
}
BENCHMARK(Locate)->ArgName("after_edit")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void IndexOfAfterEdit(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    const Where where = Where(state.range(0));
    for (auto _ : state) {
        buffer.insert(place(buffer, where), u"x");
        const qsizetype found = buffer.indexOf(kNeedle);
        if (found < 0)
            state.SkipWithError("needle not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(IndexOfAfterEdit)
    ->ArgName("start0_middle1_end2")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);

void IndexOfFlat(benchmark::State& state) {
    const QString& text = sample(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(QStringView(text).indexOf(kNeedle));
}
BENCHMARK(IndexOfFlat)->Unit(benchmark::kMillisecond);

void TextAfterEdit(benchmark::State& state) {
    LineBuffer buffer(sample(200));
    for (auto _ : state) {
        buffer.insert(place(buffer, Middle), u"x");
        benchmark::DoNotOptimize(buffer.text().size());
    }
    state.SetBytesProcessed(state.iterations() * buffer.length() * 2);
}
BENCHMARK(TextAfterEdit)->Unit(benchmark::kMillisecond);

void CopyFlat(benchmark::State& state) {
    const QString& text = sample(200);
    for (auto _ : state)
        benchmark::DoNotOptimize(QString(text.constData(), text.size()).size());
    state.SetBytesProcessed(state.iterations() * text.size() * 2);
}
BENCHMARK(CopyFlat)->Unit(benchmark::kMillisecond);

void LongLineFirstEdit(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto buffer = std::make_unique<LineBuffer>(longLine());
        state.ResumeTiming();
        buffer->insert(buffer->length() / 2, u"x");
        state.PauseTiming();
        buffer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(LongLineFirstEdit)->Unit(benchmark::kMicrosecond);

void LongLineType(benchmark::State& state) {
    LineBuffer buffer(longLine());
    const bool atEnd = state.range(0) != 0;
    buffer.insert(0, u"x");
    for (auto _ : state)
        buffer.insert(atEnd ? buffer.length() : buffer.length() / 2, u"x");
}
BENCHMARK(LongLineType)
    ->ArgName("middle0_end1")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

void LongLineBackspace(benchmark::State& state) {
    LineBuffer buffer(longLine());
    const bool atEnd = state.range(0) != 0;
    buffer.insert(0, u"x");
    for (auto _ : state)
        buffer.remove(atEnd ? buffer.length() - 1 : buffer.length() / 2, 1);
}
BENCHMARK(LongLineBackspace)
    ->ArgName("middle0_end1")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

// Enter in the middle of the 10 million characters, then BackSpace over the line end.
void LongLineEnterAndJoin(benchmark::State& state) {
    LineBuffer buffer(longLine());
    if (state.range(0) != 0)
        buffer.insert(0, u"x");
    const qsizetype at = buffer.length() / 2;
    for (auto _ : state) {
        buffer.insert(at, u"\r\n");
        buffer.remove(at, 2);
    }
}
BENCHMARK(LongLineEnterAndJoin)
    ->ArgName("edited_before")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIntValue("ORV_BENCH_1GB") == 1)
        benchmark::RegisterBenchmark("Build", Build)
            ->Arg(1000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
