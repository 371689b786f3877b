#include "common/textfile/fileio.h"

#include "common/textfile/diskpath.h"
#include "common/textfile/systemreason.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace orv::textfile::detail {

namespace {

// Opens for reading or writing without waiting: a named pipe without a writer (or reader) and
// a device never block here. The kind is checked before (by name) and after (by descriptor).
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int retryInterrupted(auto call) {
    int result;
    do {
        result = call();
    } while (result < 0 && errno == EINTR);
    return result;
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

// The file that a path names once its links are followed; a path that names nothing (or a
// link to nothing) gives the path where the file would be made. errno is ELOOP for a loop.
QByteArray followLinks(QByteArray path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(path.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0 || length >= target.size())
            return path;
        target.truncate(qsizetype(length));
        path = target.startsWith('/') ? target : folderOf(path) + '/' + target;
    }
    errno = ELOOP;
    return QByteArray();
}

// Gives the new file every extended attribute of the old one (access control lists among
// them). False when one of them cannot be set.
bool copyAttributes(int from, int to) {
    ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size < 0)
        return errno == ENOTSUP; // a file system without attributes: nothing to copy
    QByteArray names(qsizetype(size), Qt::Uninitialized);
    size = ::flistxattr(from, names.data(), size_t(names.size()));
    if (size < 0)
        return false;
    names.truncate(qsizetype(size));
    for (const QByteArray& name : names.split('\0')) {
        if (name.isEmpty())
            continue;
        const ssize_t valueSize = ::fgetxattr(from, name.constData(), nullptr, 0);
        if (valueSize < 0)
            return false;
        QByteArray value(qsizetype(valueSize), Qt::Uninitialized);
        const ssize_t got = ::fgetxattr(from, name.constData(), value.data(), size_t(valueSize));
        if (got < 0 || ::fsetxattr(to, name.constData(), value.constData(), size_t(got), 0) != 0)
            return false;
    }
    return true;
}

// Makes the folder's new entry as lasting as the file's contents. A hint: the contents are on
// the disk already, and a file system that cannot do this for a folder has nothing to do.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// ---- InputFile ----

InputFile::InputFile(const QString& path) : m_path(path) {}

InputFile::~InputFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

core::Status InputFile::open() {
    const auto fail = [this](const QString& reason) {
        return core::Failure{whatFailed(FileAccess::Read), m_path, reason};
    };
    const QByteArray disk = diskPath(m_path);
    struct stat st;
    if (::stat(disk.constData(), &st) != 0)
        return fail(systemReason(errno, FileAccess::Read));
    if (const QString kind = fileKindReason(st.st_mode); !kind.isEmpty())
        return fail(kind);
    m_fd = retryInterrupted([&] { return ::open(disk.constData(), O_RDONLY | kOpenFlags); });
    if (m_fd < 0)
        return fail(systemReason(errno, FileAccess::Read));
    // What was opened may not be what was looked at a moment before.
    if (::fstat(m_fd, &st) != 0)
        return fail(systemReason(errno, FileAccess::Read));
    if (const QString kind = fileKindReason(st.st_mode); !kind.isEmpty())
        return fail(kind);
    m_size = qint64(st.st_size);
    return core::success();
}

core::Result<qint64> InputFile::read(char* data, qint64 size) {
    const ssize_t got = ::read(m_fd, data, size_t(size));
    if (got < 0 && errno == EINTR)
        return read(data, size);
    if (got < 0)
        return core::Failure{whatFailed(FileAccess::Read), m_path,
                             systemReason(errno, FileAccess::Read)};
    return qint64(got);
}

// ---- OutputFile ----

OutputFile::OutputFile(const QString& path) : m_path(path) {}

OutputFile::~OutputFile() {
    discardNewFile();
    if (m_old >= 0)
        ::close(m_old);
}

core::Failure OutputFile::failed(int error) const {
    QString reason = systemReason(error, FileAccess::Write);
    if (m_touched)
        reason += QStringLiteral("元のファイルは書き換えの途中で壊れています。");
    return core::Failure{whatFailed(FileAccess::Write), m_path, reason};
}

core::Status OutputFile::open() {
    m_target = followLinks(diskPath(m_path));
    if (m_target.isEmpty())
        return failed(errno);
    struct stat st;
    if (::stat(m_target.constData(), &st) != 0) {
        if (errno != ENOENT)
            return failed(errno);
        // A new file; a missing folder fails here.
        if (const int error = openNewFile(); error != 0)
            return failed(error);
        return core::success();
    }
    if (const QString kind = fileKindReason(st.st_mode); !kind.isEmpty())
        return core::Failure{whatFailed(FileAccess::Write), m_path, kind};
    // Opening the old file for writing asks whether it may be written at all, as a plain write
    // would; a read-only file is not replaced.
    m_old = retryInterrupted([&] { return ::open(m_target.constData(), O_WRONLY | kOpenFlags); });
    if (m_old < 0)
        return failed(errno);
    if (::fstat(m_old, &st) != 0)
        return failed(errno);
    if (const QString kind = fileKindReason(st.st_mode); !kind.isEmpty())
        return core::Failure{whatFailed(FileAccess::Write), m_path, kind};
    m_oldSize = qint64(st.st_size);
    m_uid = st.st_uid;
    m_gid = st.st_gid;
    m_mode = st.st_mode & 07777;
    // A new file would split the file from its other names.
    if (st.st_nlink > 1) {
        m_inPlace = true;
        return core::success();
    }
    if (const int error = openNewFile(); error != 0) {
        // A folder that refuses new files leaves the old file as the only place to write.
        if (error != EACCES && error != EPERM)
            return failed(error);
        m_inPlace = true;
        return core::success();
    }
    if (!giveOldFilesOwnership()) {
        discardNewFile();
        m_inPlace = true;
    }
    return core::success();
}

int OutputFile::openNewFile() {
    // A hidden name beside the file, unlikely to be taken; the name is kept short enough for
    // any file system.
    const QByteArray folder = folderOf(m_target);
    const QByteArray base = '.' + nameOf(m_target).left(200) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            folder + '/' + base + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        // The mode of a new file is the usual one, limited by the user's umask.
        const int fd = retryInterrupted([&] {
            return ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        });
        if (fd >= 0) {
            m_new = fd;
            m_newPath = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

bool OutputFile::giveOldFilesOwnership() {
    struct stat st;
    if (::fstat(m_new, &st) != 0)
        return false;
    // A user who may not give a file to its owner (not root, another user's file) writes the
    // old file instead, so that it stays its owner's.
    if ((st.st_uid != m_uid || st.st_gid != m_gid) && ::fchown(m_new, m_uid, m_gid) != 0)
        return false;
    // After the owner: a change of owner takes the set-user-ID bits away.
    if (::fchmod(m_new, m_mode) != 0)
        return false;
    return copyAttributes(m_old, m_new);
}

void OutputFile::discardNewFile() {
    if (m_new >= 0) {
        ::close(m_new);
        m_new = -1;
    }
    if (!m_newPath.isEmpty()) {
        ::unlink(m_newPath.constData());
        m_newPath.clear();
    }
}

core::Status OutputFile::reserve(qint64 size) {
    if (!m_inPlace || size <= 0)
        return core::success();
    const int error = ::posix_fallocate(m_old, 0, off_t(size));
    if (error == 0)
        return core::success();
    // The file keeps its size and contents: only room beyond them was being made.
    struct stat st;
    if (::fstat(m_old, &st) == 0 && qint64(st.st_size) != m_oldSize) {
        [[maybe_unused]] const int ignored = ::ftruncate(m_old, off_t(m_oldSize));
    }
    // A file system that cannot reserve is written without.
    if (error == EOPNOTSUPP || error == EINVAL || error == ENOSYS)
        return core::success();
    return failed(error);
}

core::Status OutputFile::write(const char* data, qint64 size) {
    const int fd = m_inPlace ? m_old : m_new;
    while (size > 0) {
        const ssize_t done = ::pwrite(fd, data, size_t(size), off_t(m_written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return failed(errno);
        if (done == 0)
            return failed(EIO);
        if (m_inPlace)
            m_touched = true;
        data += done;
        size -= done;
        m_written += done;
    }
    return core::success();
}

core::Status OutputFile::commit() {
    if (m_inPlace) {
        if (m_written != m_oldSize) {
            m_touched = true;
            if (::ftruncate(m_old, off_t(m_written)) != 0)
                return failed(errno);
        }
        if (::fsync(m_old) != 0)
            return failed(errno);
        const int fd = m_old;
        m_old = -1;
        if (::close(fd) != 0)
            return failed(errno);
        return core::success();
    }
    // Every failure up to the rename leaves the old file as it was.
    if (::fsync(m_new) != 0)
        return failed(errno);
    const int fd = m_new;
    m_new = -1;
    if (::close(fd) != 0)
        return failed(errno);
    if (::rename(m_newPath.constData(), m_target.constData()) != 0)
        return failed(errno);
    m_newPath.clear();
    syncFolder(folderOf(m_target));
    return core::success();
}

} // namespace orv::textfile::detail
