/*
 * Reads and writes test files by two routes: QFile for QString paths, and POSIX calls for byte
 * paths, which reach the system without Qt's name conversion. PDF text comes from an outside
 * tool's standard output. A path that cannot be opened for reading gives a marker or an empty
 * list, not a test failure.
 */
#include "tests/support/testfiles.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace orv::testsupport {

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<unreadable>";
    }
    return file.readAll();
}

QString popplerOutput(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    // A tool that cannot start also makes waitForFinished return false, so it gives the same empty
    // string as a timeout after 30 seconds.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path) {
    // The final "-" sends the text to standard output, where popplerOutput collects it.
    return popplerOutput(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

QByteArray readBytesOnDisk(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<unreadable>";
    QByteArray out;
    char buffer[4096];
    ssize_t n;
    // A 5000-byte file typically arrives as 4096 bytes, then 904, then 0, which ends the loop.
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

QList<QByteArray> entriesOnDisk(const QByteArray& folder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << name;
    }
    ::closedir(dir);
    // readdir promises no order, so sorting keeps comparisons stable.
    std::sort(names.begin(), names.end());
    return names;
}

// m_path is built from m_dir, so m_dir must stay declared first.
RawNamesFolder::RawNamesFolder() : m_path(QFile::encodeName(m_dir.path())) {}

RawNamesFolder::~RawNamesFolder() {
    // The error_code overload reports failures without throwing from the destructor; m_dir is
    // destroyed only after this body.
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(m_path.toStdString()), error);
}

} // namespace orv::testsupport
