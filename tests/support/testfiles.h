#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Files for tests: bytes written and read as they are, and the text of a PDF file.
namespace orv::testsupport {

// Makes the file hold exactly these bytes; a file that cannot be written fails the running test.
void writeBytes(const QString& path, const QByteArray& bytes);

// The file's bytes, or "<unreadable>" when it cannot be opened, so that a comparison says why.
QByteArray readBytes(const QString& path);

// The standard output of a poppler tool run with the arguments, empty when the tool failed.
QString popplerOutput(const QString& tool, const QStringList& arguments);

// The text of a PDF file (pdftotext, UTF-8), empty when it cannot be read.
QString pdfText(const QString& path);

} // namespace orv::testsupport
