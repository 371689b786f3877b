#pragma once

#include "common/core/result.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFile;
class QSaveFile;

// POSIX calls where the system has them; Qt's files elsewhere.
#if defined(Q_OS_UNIX) && !defined(ORV_FILEIO_QT)
#define ORV_FILEIO_POSIX 1
#endif

// The file system calls under ReadTextFile and WriteTextFile. Failures come back ready for the
// user: what failed, the path as given and a Japanese reason.
namespace orv::textfile::detail {

// A regular file (or a link to one), read from its start to its end. Anything else (a folder,
// a named pipe, a device, a socket) fails at open(), without waiting and without reading.
class InputFile {
public:
    explicit InputFile(const QString& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    core::Status open();
    // The size the file had at open(), as the expected length of what read() gives.
    qint64 size() const { return m_size; }
    // Up to size bytes into data; 0 at the end of the file.
    core::Result<qint64> read(char* data, qint64 size);

private:
    QString m_path;
    qint64 m_size = 0;
#ifdef ORV_FILEIO_POSIX
    int m_fd = -1;
#else
    std::unique_ptr<QFile> m_file;
#endif
};

// Writes a file's new contents so that no failure is reported as success and the old file stays
// as it was whenever the system allows it.
//
// The text goes to a new file beside the old one that takes its owner, group, mode and
// extended attributes and replaces it only once all of it is written and on the disk. Where
// that cannot be done (the folder refuses new files, the file has other hard links, its owner or
// attributes could not be given to a new file) the old file itself is written: then the space
// is reserved first, so that a full disk fails before a byte changes, and a failure after the
// first byte changed says that the old file is damaged. A link is followed to its file; only
// regular files are written.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    // Without commit() a new file is removed and the old file stays.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    core::Status open();
    // Whether the old file itself is written; then the whole size is reserved before writing.
    bool inPlace() const { return m_inPlace; }
    core::Status reserve(qint64 size);
    core::Status write(const char* data, qint64 size);
    // Everything written is on the disk and in the file's place, or the failure comes back.
    core::Status commit();

private:
    QString m_path;
    bool m_inPlace = false;
#ifdef ORV_FILEIO_POSIX
    core::Failure failed(int error) const;
    int openNewFile(); // 0 or errno
    bool giveOldFilesOwnership();
    void discardNewFile();

    QByteArray m_target;  // the file to replace, links followed
    QByteArray m_newPath; // the new file while it is being written
    int m_old = -1;       // the old file, open for writing
    int m_new = -1;
    qint64 m_written = 0;
    qint64 m_oldSize = 0;
    unsigned m_uid = 0, m_gid = 0, m_mode = 0; // the old file's
    bool m_touched = false;                    // a byte of the old file may have changed
#else
    std::unique_ptr<QSaveFile> m_file;
#endif
};

} // namespace orv::textfile::detail
