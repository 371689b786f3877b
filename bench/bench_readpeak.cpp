// Peak memory of ReadTextFile.
//
//   bench_readpeak            reads a generated 50 MB code page 932 text in a fresh process
//   bench_readpeak FILE       reads FILE in a fresh process
//
// The reading process reports its peak resident size (VmHWM, which unlike getrusage's
// ru_maxrss starts afresh at exec) before and after the read, against the file's size.

#include "bench/sampletext.h"
#include "common/textfile/textfile.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

double peakMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0; // in kB
        }
    }
    return -1;
}

int measure(const QString& path) {
    const double size = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double before = peakMiB();
    const orv::core::Result<QString> text = orv::textfile::ReadTextFile(path);
    const double after = peakMiB();
    if (!text.ok()) {
        std::fprintf(stderr, "%s\n", qPrintable(text.failure().reason));
        return 1;
    }
    std::printf("file %.1f MiB, %lld characters\n", size, qlonglong(text.value().size()));
    std::printf("peak resident size %.1f MiB = %.2f x the file (%.1f MiB before reading)\n", after,
                after / size, before);
    std::printf("growth while reading %.1f MiB = %.2f x the file\n", after - before,
                (after - before) / size);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
        return measure(QString::fromLocal8Bit(argv[2]));
    }
    QTemporaryDir dir;
    QString path;
    if (argc == 2) {
        path = QString::fromLocal8Bit(argv[1]);
    } else {
        path = dir.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        const QByteArray bytes = orv::bench::sampleText(50 * 1000 * 1000);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    // A fresh process, so that nothing of the generator counts.
    QProcess reader;
    reader.setProcessChannelMode(QProcess::ForwardedChannels);
    reader.start(QString::fromLocal8Bit(argv[0]), {QStringLiteral("--read"), path});
    if (!reader.waitForFinished(-1)) {
        return 1;
    }
    return reader.exitCode();
}
