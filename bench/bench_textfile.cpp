// Decoding, encoding, ReadTextFile and WriteTextFile on a 50 MB code page 932 text, with
// glibc's iconv decoding and encoding the same text in the same run as the reference.

#include "bench/sampletext.h"
#include "common/codec/cp932.h"
#include "common/textfile/textfile.h"

#include <QFile>
#include <QList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdlib>

namespace {

// This is the size asked of sampleText; buffers and throughput go by bytes().size(), the length it
// gave.
constexpr qsizetype kSize = 50 * 1000 * 1000;

const QByteArray& bytes() {
    static const QByteArray text = orv::bench::sampleText(kSize);
    return text;
}

const QString& text() {
    static const QString decoded = orv::codec::decode(bytes());
    return decoded;
}

// dir has to stay the first member: input and output are initialised from it in declaration order.
// Its destructor removes the directory with both files.
struct Files {
    QTemporaryDir dir;
    QString input = dir.filePath(QStringLiteral("input.txt"));
    QString output = dir.filePath(QStringLiteral("output.txt"));
    Files() {
        QFile file(input);
        // A short write aborts too, as timings on a truncated input would be set against the full
        // byte count. The file is closed, and so flushed, when the constructor ends.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes()) != bytes().size()) {
            std::abort();
        }
    }
};

Files& files() {
    static Files f;
    return f;
}

// Call it after the loop, when iterations() is final. Encoding and decoding both count the code
// page 932 bytes, not the UTF-16 size, so their rates compare directly: 10 passes over 50,000,000
// bytes count as 500,000,000.
void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

// Into a buffer that is allocated once, as the iconv cases below do.
void BM_Decode(benchmark::State& state) {
    // One UTF-16 unit per input byte is enough, since a CP932 character takes one or two bytes and
    // becomes one unit.
    QList<char16_t> out(bytes().size());
    for (auto _ : state) {
        char16_t* end = orv::codec::decodeInto(bytes(), out.data());
        benchmark::DoNotOptimize(end);
    }
    setBytes(state);
}

// Into a new QString each time, as codec::decode() gives it.
void BM_DecodeToString(benchmark::State& state) {
    for (auto _ : state) {
        QString decoded = orv::codec::decode(bytes());
        benchmark::DoNotOptimize(decoded.data());
    }
    setBytes(state);
}

// glibc's converter from one encoding to another, into a buffer that is allocated once, as
// iconv's callers do.
void runIconv(benchmark::State& state, const char* to, const char* from, const char* input,
              size_t inputSize) {
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) {
        state.SkipWithError("no CP932 in iconv");
        return;
    }
    // Decoding sets this bound: a one-byte character becomes two bytes of UTF-16, so 50,000,000
    // bytes in need up to 100,000,000 out. Encoding needs no more than its input size.
    QByteArray out(qsizetype(2 * inputSize), Qt::Uninitialized);
    for (auto _ : state) {
        // With null buffers iconv only puts the descriptor back into its initial state, so no pass
        // depends on the one before.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        // iconv advances both pointers and counts both sizes down, so they are set anew in each
        // pass; otherwise the second would find no input left.
        char* in = const_cast<char*>(input);
        size_t inLeft = inputSize;
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == size_t(-1)) {
            state.SkipWithError("iconv stopped");
            break;
        }
        benchmark::DoNotOptimize(outPtr);
    }
    iconv_close(cd);
    setBytes(state);
}

void BM_DecodeIconv(benchmark::State& state) {
    // Naming the byte order keeps iconv from writing a byte order mark.
    runIconv(state, "UTF-16LE", "CP932", bytes().constData(), size_t(bytes().size()));
}

void BM_Encode(benchmark::State& state) {
    const QString& t = text();
    QByteArray out(2 * t.size(), Qt::Uninitialized);
    for (auto _ : state) {
        char* end = orv::codec::encodeInto(t, out.data());
        benchmark::DoNotOptimize(end);
    }
    setBytes(state);
}

void BM_EncodeToBytes(benchmark::State& state) {
    const QString& t = text();
    for (auto _ : state) {
        // The result lives inside the loop, so allocating and freeing it are timed, unlike in
        // BM_Encode.
        QByteArray encoded = orv::codec::encode(t);
        benchmark::DoNotOptimize(encoded.data());
    }
    setBytes(state);
}

void BM_EncodeIconv(benchmark::State& state) {
    // iconv counts bytes, hence two for each UTF-16 unit.
    runIconv(state, "CP932", "UTF-16LE", reinterpret_cast<const char*>(text().utf16()),
             size_t(text().size()) * 2);
}

void BM_ReadTextFile(benchmark::State& state) {
    const QString& path = files().input;
    for (auto _ : state) {
        orv::core::Result<QString> read = orv::textfile::ReadTextFile(path);
        if (!read.ok()) {
            state.SkipWithError("ReadTextFile failed");
            break;
        }
        benchmark::DoNotOptimize(read.value().data());
    }
    setBytes(state);
}

void BM_WriteTextFile(benchmark::State& state) {
    const QString& t = text();
    const QString& path = files().output;
    for (auto _ : state) {
        if (!orv::textfile::WriteTextFile(path, t).ok()) {
            state.SkipWithError("WriteTextFile failed");
            break;
        }
    }
    setBytes(state);
}

BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeIconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToString)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeIconv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTextFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteTextFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has taken out the flags it knows, so a mistyped one ends the run here, before the
    // large text is made.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Make the text, its decoded form and its file before anything is timed.
    text();
    files();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
