#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Files for tests: bytes written and read as they are, and the text of a PDF file.
namespace orv::testsupport {

// Makes the file hold exactly these bytes; a file that cannot be written fails the running test.
void writeBytes(const QString& path, const QByteArray& bytes);

// The file's bytes, or "<unreadable>" when it cannot be opened, so that a comparison says why.
QByteArray readBytes(const QString& path);

// The same two, for a path given as the disk's bytes (a name that may not be UTF-8).
QByteArray readBytesOnDisk(const QByteArray& path);
// The names in a folder given as the disk's bytes, as bytes, sorted; "." and ".." left out.
QList<QByteArray> entriesOnDisk(const QByteArray& folder);

// A scratch folder whose tree may hold names that are not UTF-8, as files copied from older
// systems have. QDir cannot reach such names, so QTemporaryDir cannot remove them; this folder
// removes its whole tree by its bytes when it goes.
class RawNamesFolder {
public:
    RawNamesFolder();
    ~RawNamesFolder();
    RawNamesFolder(const RawNamesFolder&) = delete;
    RawNamesFolder& operator=(const RawNamesFolder&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The folder's path as the disk names it.
    const QByteArray& path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// The standard output of a poppler tool run with the arguments, empty when the tool failed.
QString popplerOutput(const QString& tool, const QStringList& arguments);

// The text of a PDF file (pdftotext, UTF-8), empty when it cannot be read.
QString pdfText(const QString& path);

} // namespace orv::testsupport
