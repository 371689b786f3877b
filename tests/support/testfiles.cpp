#include "tests/support/testfiles.h"

#include <filesystem>

#include <QFile>
#include <QProcess>
#include <QTest>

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
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& path) {
    return popplerOutput(
        QStringLiteral("pdftotext"),
        {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
}

RawNamesFolder::RawNamesFolder() : m_path(QFile::encodeName(m_dir.path())) {}

RawNamesFolder::~RawNamesFolder() {
    std::error_code error;
    std::filesystem::remove_all(std::filesystem::path(m_path.toStdString()), error);
}

} // namespace orv::testsupport
