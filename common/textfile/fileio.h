#pragma once

#include "common/core/result.h"

#include <QByteArray>
#include <QString>

#include <functional>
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
#ifdef ORV_FILEIO_POSIX
    // Up to size bytes from `offset` on, leaving the position as it is; several threads may
    // call it at once. 0 at the end of the file.
    core::Result<qint64> readAt(qint64 offset, char* data, qint64 size) const;
#endif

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
// Replacing (the usual way). The text goes to a new file beside the old one that takes its
// owner, group, mode and extended attributes and replaces it only once all of it is written and
// on the disk. The system calls, in order:
//   open(folder, O_TMPFILE)                 an unnamed file in the target's folder; where the
//                                           file system has none (EOPNOTSUPP, EISDIR, EINVAL):
//                                           open(".NAME.orv-save-XXXXXXXX", O_CREAT | O_EXCL)
//   fchown, fchmod, fsetxattr               the old file's owner, mode and attributes
//   pwrite ...                              the new bytes
//   fsync(new)                              before it gets a name: a crash never shows a name
//                                           over bytes that are not on the disk
//   linkat(new, ".NAME.orv-save-XXXXXXXX")  (unnamed file, old file exists) then
//   rename(".NAME.orv-save-XXXXXXXX", NAME)
//   linkat(new, NAME)                       (unnamed file, no old file): no temporary name at all
//   rename(".NAME.orv-save-XXXXXXXX", NAME) (named file)
//   fsync(folder)
// Before that, every Save removes from the folder the temporaries of that naming that an
// interrupted write left behind: regular files of the user's own, with one link, not written for
// ten minutes.
//
// In place. Where a new file cannot be made (the folder refuses new files, the file has other
// hard links, its owner or attributes could not be given to a new file) the old file itself is
// written, and its old bytes are kept first in the originals folder (setOriginalsFolder):
//   open(".STAMP NAME.target", O_CREAT | O_EXCL), flock, pwrite the target's path, fsync
//                                           the record of which file the copy belongs to,
//                                           locked while the write goes on
//   mkdir, fsync(parent)                    each missing folder of the originals folder
//   open(originals, O_TMPFILE), pread/pwrite the old bytes, fsync, linkat("STAMP NAME"),
//   fsync(originals)                        the copy, named only once whole and on the disk
//   posix_fallocate(old, 0, new size)       a full disk fails before a byte changes
//   pwrite ... , ftruncate, fsync(old)      the new bytes
//   unlink("STAMP NAME"), unlink(".STAMP NAME.target"), fsync(originals)
// A failure after the first byte changed writes the copy's bytes back (pwrite, ftruncate,
// fsync) and removes the copy; when that fails too, the copy stays and the failure says where.
// If the copy cannot be made, the old file is not written at all. A copy whose record is not
// locked was left by a write that never ended (leftOriginals, originals.h).
//
// A link is followed to its file; only regular files are written.
class OutputFile {
public:
    explicit OutputFile(const QString& path);
    // Without commit() a new file is removed and the old file stays (or gets its bytes back).
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    core::Status open();
    // Whether the old file itself is written; then the whole size is reserved before writing.
    bool inPlace() const { return m_inPlace; }
    core::Status reserve(qint64 size);
    core::Status write(const char* data, qint64 size);
#ifdef ORV_FILEIO_POSIX
    // Bytes at `offset` of the new file that replaces the old one (never in place); several
    // threads may call it at once, each with bytes of its own. Not mixed with write().
    core::Status writeAt(qint64 offset, const char* data, qint64 size);
#endif
    // Everything written is on the disk and in the file's place, or the failure comes back.
    core::Status commit();

private:
    QString m_path;
    bool m_inPlace = false;
#ifdef ORV_FILEIO_POSIX
    core::Failure failed(int error);
    int openNewFile(); // 0 or errno
    bool giveOldFilesOwnership();
    void discardNewFile();
    // The old bytes into the originals folder; a failure says why nothing was written.
    core::Status keepOriginal();
    // Writes the kept bytes back over the old file; true when it holds them again.
    bool restoreOriginal();
    void removeOriginal();

    QByteArray m_target;    // the file to replace, links followed
    QByteArray m_newPath;   // the named new file while it is being written
    bool m_unnamed = false; // the new file is an O_TMPFILE without a name yet
    int m_old = -1;         // the old file, open for writing
    int m_new = -1;
    qint64 m_written = 0;
    qint64 m_oldSize = 0;
    unsigned m_uid = 0, m_gid = 0, m_mode = 0; // the old file's
    bool m_touched = false;                    // a byte of the old file may have changed
    bool m_committed = false;
    QByteArray m_original;       // the kept copy of the old bytes
    QByteArray m_originalRecord; // its record, which names the old file
    int m_recordFd = -1;         // holds the record's lock
    QString m_originalShown;     // the copy's path, for the user
#else
    std::unique_ptr<QSaveFile> m_file;
#endif
};

// A test's view into the calls of a write: each step below is offered to the hook just before
// it is made. The hook gives 0 to let it go ahead, or an errno with which the step then fails
// without being made (the hook may do part of the work first, as a file system would), or, for
// SyncFile and SyncFolder, kSkipStep: the sync is not made and the write goes on as if it had
// been, as a careless writer would (the crash-state checker's own test).
enum class Step {
    CreateUnnamed, // open(O_TMPFILE) of the new file or of a kept copy; fd: the folder's
    CreateNamed,   // open(O_CREAT | O_EXCL)
    Reserve,       // posix_fallocate; fd: the old file, size: the new size
    Write,         // one pwrite; offset and size
    Truncate,      // ftruncate; size
    SyncFile,      // fsync of a file
    Link,          // linkat of an unnamed file to path
    Rename,        // rename to path
    SyncFolder,    // fsync of a folder
    CopyOriginal,  // copying the old bytes into a kept copy; fd: the copy
    Remove,        // unlink of path
};
struct StepCall {
    Step step;
    int fd = -1;
    QByteArray path;
    qint64 offset = 0;
    qint64 size = 0;
};
inline constexpr int kSkipStep = -1;
using StepHook = std::function<int(const StepCall&)>;
// Sets the hook of every write of the process (an empty one takes it away). Tests only.
void setStepHook(StepHook hook);

} // namespace orv::textfile::detail
