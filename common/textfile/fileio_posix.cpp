#include "common/textfile/fileio.h"

#include "common/textfile/diskpath.h"
#include "common/textfile/systemreason.h"

#include "common/textfile/originals.h"

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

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

// ---- the steps of a write, each offered to the test hook first ----

std::mutex g_hookMutex;
StepHook g_hook;
std::atomic<bool> g_hooked = false;

// 0, or the errno that the hook wants the step to fail with.
int offer(Step step, int fd, const QByteArray& path = {}, qint64 offset = 0, qint64 size = 0) {
    if (!g_hooked.load(std::memory_order_acquire))
        return 0;
    StepHook hook;
    {
        const std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    return hook ? hook(StepCall{step, fd, path, offset, size}) : 0;
}

// Each returns what the system call returns, with errno set on failure.
int fail(int error) {
    errno = error;
    return -1;
}

int syncFile(int fd, const QByteArray& path) {
    if (const int e = offer(Step::SyncFile, fd, path); e == kSkipStep)
        return 0;
    else if (e != 0)
        return fail(e);
    return retryInterrupted([&] { return ::fsync(fd); });
}

int truncateFile(int fd, qint64 size) {
    if (const int e = offer(Step::Truncate, fd, {}, 0, size))
        return fail(e);
    return retryInterrupted([&] { return ::ftruncate(fd, off_t(size)); });
}

int renameFile(const QByteArray& from, const QByteArray& to) {
    if (const int e = offer(Step::Rename, -1, to))
        return fail(e);
    return ::rename(from.constData(), to.constData());
}

int removeFile(const QByteArray& path) {
    if (const int e = offer(Step::Remove, -1, path))
        return fail(e);
    return ::unlink(path.constData());
}

// Writes all of the bytes at the offset into the file that has (or will have) the path; 0 or
// errno.
int writeAll(int fd, const QByteArray& path, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        if (const int e = offer(Step::Write, fd, path, offset, size))
            return e;
        const ssize_t done = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return errno;
        if (done == 0)
            return EIO;
        data += done;
        size -= done;
        offset += done;
    }
    return 0;
}

// Makes a folder's entries as lasting as the files' contents. A hint: the contents are on the
// disk already, and a file system that cannot do this for a folder has nothing to do.
void syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    if (offer(Step::SyncFolder, fd, folder) == 0)
        ::fsync(fd);
    ::close(fd);
}

// An unnamed file in the folder, or -1 with errno (EOPNOTSUPP, EISDIR or EINVAL where the file
// system has none).
int createUnnamed(const QByteArray& folder, mode_t mode) {
    if (const int e = offer(Step::CreateUnnamed, -1, folder))
        return fail(e);
    return retryInterrupted(
        [&] { return ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
}

bool noUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives an unnamed file a name; fails with EEXIST when the name is taken.
int linkUnnamed(int fd, const QByteArray& path) {
    if (const int e = offer(Step::Link, fd, path))
        return fail(e);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0)
        return 0;
    if (errno != ENOENT)
        return -1;
    // Without /proc (AT_EMPTY_PATH may need a privilege).
    return ::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH);
}

// The temporaries of writes: ".NAME.orv-save-" and eight or more letters and digits.
const QByteArray kTemporaryMark = ".orv-save-";
constexpr qint64 kStaleSeconds = 10 * 60;

QByteArray temporaryName(const QByteArray& folder, const QByteArray& name) {
    QByteArray random =
        QByteArray::number(QRandomGenerator::global()->generate64() | (quint64(1) << 63), 36);
    return folder + "/." + name.left(200) + kTemporaryMark + random;
}

bool isTemporaryName(const char* name) {
    const QByteArrayView view(name);
    const qsizetype mark = view.lastIndexOf(kTemporaryMark);
    if (!view.startsWith('.') || mark < 2)
        return false;
    const QByteArrayView tail = view.sliced(mark + kTemporaryMark.size());
    if (tail.size() < 8)
        return false;
    for (const char c : tail) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Removes what interrupted writes left in the folder under the temporaries' naming: only
// regular files of this user with a single link, not written for ten minutes (a write going on
// writes its file all the time).
void removeStaleTemporaries(const QByteArray& folder) {
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemporaryName(entry->d_name))
            continue;
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1 ||
            now - st.st_mtime < kStaleSeconds)
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        if (offer(Step::Remove, -1, path) == 0)
            ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

// A new file in the folder that becomes `finalPath` once whole: unnamed where the file system
// allows, else under a temporary name. 0 or errno.
struct NewFile {
    int fd = -1;
    QByteArray named; // the temporary name; empty for an unnamed file
};

int createNewFile(const QByteArray& folder, const QByteArray& name, mode_t mode, NewFile* out) {
    const int fd = createUnnamed(folder, mode);
    if (fd >= 0) {
        *out = {fd, {}};
        return 0;
    }
    if (!noUnnamedFiles(errno))
        return errno;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray path = temporaryName(folder, name);
        if (const int e = offer(Step::CreateNamed, -1, path))
            return e;
        const int named = retryInterrupted([&] {
            return ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        });
        if (named >= 0) {
            *out = {named, path};
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

enum class Naming {
    Replace,      // the name replaces the file that has it
    New,          // the name must be free (EEXIST otherwise)
    NewOrReplace, // the name is expected free; a file made there meanwhile is replaced
};

// Names a new file whose bytes are synced, and closes it. 0 or errno; on failure no name of it
// is left.
int nameNewFile(NewFile& file, const QByteArray& finalPath, Naming naming) {
    QByteArray named = file.named; // the name the file has now, if any
    int error = 0;
    if (named.isEmpty() && naming != Naming::Replace) {
        if (linkUnnamed(file.fd, finalPath) == 0)
            named = finalPath;
        else if (errno != EEXIST || naming == Naming::New)
            error = errno;
    }
    if (named.isEmpty() && error == 0) {
        // A temporary name first: linkat never replaces, rename does.
        error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            const QByteArray temporary = temporaryName(folderOf(finalPath), nameOf(finalPath));
            error = linkUnnamed(file.fd, temporary) == 0 ? 0 : errno;
            if (error == 0)
                named = temporary;
        }
    }
    const int fd = std::exchange(file.fd, -1);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && named != finalPath) {
        if (naming != Naming::New) {
            if (renameFile(named, finalPath) != 0)
                error = errno;
        } else if (::link(named.constData(), finalPath.constData()) != 0) {
            error = errno; // a named temporary never replaces what has the name
        } else {
            ::unlink(named.constData());
        }
    }
    if (error != 0 && !named.isEmpty())
        ::unlink(named.constData());
    file.named.clear();
    return error;
}

// Copies the whole file from one descriptor to the other, from their starts, through plain
// reads and writes (whose every step a trace of the system calls shows). 0 or errno.
int copyBytes(int from, int to, qint64 size, const QByteArray& toPath) {
    if (const int e = offer(Step::CopyOriginal, to, toPath, 0, size))
        return e;
    QByteArray buffer(qsizetype(qBound(qint64(4096), size, qint64(1) << 20)), Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t got = ::pread(from, buffer.data(),
                                    size_t(qMin<qint64>(buffer.size(), size - done)), off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return EIO; // the file became shorter meanwhile
        if (const int e = writeAll(to, toPath, buffer.constData(), got, done))
            return e;
        done += got;
    }
    return 0;
}

// Makes the folder and its missing parents, each only for the user, and checks that the folder
// is the user's own and closed to others. 0 or errno; EPERM for a folder that is not safe.
int privateFolder(const QByteArray& folder) {
    struct stat st;
    if (::lstat(folder.constData(), &st) != 0) {
        if (errno != ENOENT)
            return errno;
        const QByteArray parent = folderOf(folder);
        if (parent != folder)
            if (const int e = privateFolder(parent); e != 0 && e != EPERM)
                return e;
        if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST)
            return errno;
        // A new folder lasts only once the folder that holds it is synced.
        syncFolder(parent);
        if (::lstat(folder.constData(), &st) != 0)
            return errno;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return EPERM;
    return 0;
}

QByteArray safeCopyName(const QByteArray& name) {
    QByteArray part = name;
    for (char& c : part)
        if (uchar(c) < 0x20 || c == 0x7F)
            c = '_';
    // Within 255 bytes with the time, a number and the record's dot and ".target"; not cut
    // inside a UTF-8 character.
    if (part.size() > 200) {
        qsizetype end = 200;
        while (end > 0 && (uchar(part[end]) & 0xC0) == 0x80)
            --end;
        part.truncate(end);
    }
    return part;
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

core::Result<qint64> InputFile::readAt(qint64 offset, char* data, qint64 size) const {
    for (;;) {
        const ssize_t got = ::pread(m_fd, data, size_t(size), off_t(offset));
        if (got >= 0)
            return qint64(got);
        if (errno != EINTR)
            return core::Failure{whatFailed(FileAccess::Read), m_path,
                                 systemReason(errno, FileAccess::Read)};
    }
}

// ---- OutputFile ----

OutputFile::OutputFile(const QString& path) : m_path(path) {}

OutputFile::~OutputFile() {
    discardNewFile();
    if (m_inPlace && !m_committed && m_touched && restoreOriginal())
        m_touched = false;
    if (!m_touched)
        removeOriginal();
    else if (m_recordFd >= 0)
        ::close(m_recordFd); // the copy stays, and its record, for the user
    if (m_old >= 0)
        ::close(m_old);
}

core::Failure OutputFile::failed(int error) {
    QString reason = systemReason(error, FileAccess::Write);
    if (m_touched && restoreOriginal())
        m_touched = false;
    if (m_touched) {
        reason += QStringLiteral("元のファイルは書き換えの途中で壊れています。");
        if (!m_original.isEmpty()) {
            reason +=
                QStringLiteral("書き換える前の内容は「%1」に残してあります。").arg(m_originalShown);
            // The user is told here, and not again at the next start.
            const QByteArray told = m_originalRecord.chopped(7) + ".told";
            if (m_originalRecord.endsWith(".target") &&
                ::rename(m_originalRecord.constData(), told.constData()) == 0)
                m_originalRecord = told;
        }
    }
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
        return keepOriginal();
    }
    if (const int error = openNewFile(); error != 0) {
        // A folder that refuses new files leaves the old file as the only place to write.
        if (error != EACCES && error != EPERM)
            return failed(error);
        m_inPlace = true;
        return keepOriginal();
    }
    if (!giveOldFilesOwnership()) {
        discardNewFile();
        m_inPlace = true;
        return keepOriginal();
    }
    return core::success();
}

int OutputFile::openNewFile() {
    const QByteArray folder = folderOf(m_target);
    removeStaleTemporaries(folder);
    // The mode of a new file is the usual one, limited by the user's umask.
    NewFile file;
    if (const int error = createNewFile(folder, nameOf(m_target), 0666, &file); error != 0)
        return error;
    m_new = file.fd;
    m_newPath = file.named;
    m_unnamed = file.named.isEmpty();
    return 0;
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
    m_unnamed = false;
}

core::Status OutputFile::keepOriginal() {
    const QString folderText = originalsFolder();
    const QString shownFolder = QDir::toNativeSeparators(folderText);
    const auto refuse = [&](const QString& why) {
        return core::Failure{
            whatFailed(FileAccess::Write), m_path,
            QStringLiteral("書き換える前の内容の控えを「%1」に保存できないため、ファイルは書き換え"
                           "ていません。")
                    .arg(shownFolder) +
                why};
    };
    if (folderText.isEmpty())
        return core::Failure{whatFailed(FileAccess::Write), m_path,
                             QStringLiteral("書き換える前の内容の控えの場所が決まっていないため、"
                                            "ファイルは書き換えていません。")};
    const QByteArray folder = diskPath(folderText);
    if (const int error = privateFolder(folder); error == EPERM)
        return refuse(QStringLiteral("そのフォルダーはほかのユーザーのものか、ほかのユーザーも"
                                     "使えるようになっています。"));
    else if (error != 0)
        return refuse(systemReason(error, FileAccess::Write));
    removeStaleTemporaries(folder);

    const int source =
        retryInterrupted([&] { return ::open(m_target.constData(), O_RDONLY | kOpenFlags); });
    if (source < 0)
        return refuse(systemReason(errno, FileAccess::Read));
    const auto closeSource = qScopeGuard([source] { ::close(source); });
    struct stat was, is;
    if (::fstat(m_old, &was) != 0 || ::fstat(source, &is) != 0 || was.st_ino != is.st_ino ||
        was.st_dev != is.st_dev)
        return refuse(QStringLiteral("ファイルがほかのプログラムに置き換えられました。"));

    // The record first, locked as long as this write goes on; then the copy, named once whole.
    QByteArray file = m_target;
    if (!file.startsWith('/')) {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd))
            file = QByteArray(cwd) + '/' + file;
    }
    const QByteArray stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH-mm-ss")).toLatin1();
    const QByteArray part = safeCopyName(nameOf(m_target));
    int error = EEXIST;
    for (int number = 1; number <= 1000 && error == EEXIST; ++number) {
        const QByteArray name =
            stamp + ' ' + part +
            (number > 1 ? " (" + QByteArray::number(number) + ')' : QByteArray());
        const QByteArray record = folder + "/." + name + ".target";
        const QByteArray copy = folder + '/' + name;
        struct stat taken;
        if (::lstat(copy.constData(), &taken) == 0)
            continue;
        if (const int e = offer(Step::CreateNamed, -1, record)) {
            error = e;
            break;
        }
        const int fd = retryInterrupted([&] {
            return ::open(record.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        });
        if (fd < 0) {
            error = errno;
            continue;
        }
        m_recordFd = fd;
        m_originalRecord = record;
        m_original = copy;
        error = 0;
    }
    if (error != 0) {
        m_original.clear();
        return refuse(systemReason(error, FileAccess::Write));
    }
    m_originalShown = QDir::toNativeSeparators(pathFromDisk(m_original));
    const auto undo = [this](int e) {
        removeOriginal();
        m_original.clear();
        return e;
    };
    error = ::flock(m_recordFd, LOCK_EX) != 0 ? errno : 0;
    if (error == 0)
        error = writeAll(m_recordFd, m_originalRecord, file.constData(), file.size(), 0);
    if (error == 0 && syncFile(m_recordFd, m_originalRecord) != 0)
        error = errno;
    NewFile copy;
    if (error == 0)
        error = createNewFile(folder, nameOf(m_original), 0600, &copy);
    if (error == 0) {
        error = copyBytes(source, copy.fd, m_oldSize, m_original);
        if (error == 0 && syncFile(copy.fd, m_original) != 0)
            error = errno;
        if (error == 0)
            error = nameNewFile(copy, m_original, Naming::New);
        if (copy.fd >= 0)
            ::close(copy.fd);
        if (!copy.named.isEmpty())
            ::unlink(copy.named.constData());
    }
    if (error != 0)
        return refuse(systemReason(undo(error), FileAccess::Write));
    syncFolder(folder);
    return core::success();
}

bool OutputFile::restoreOriginal() {
    if (m_original.isEmpty())
        return false;
    const int source =
        retryInterrupted([&] { return ::open(m_original.constData(), O_RDONLY | O_CLOEXEC); });
    if (source < 0)
        return false;
    const auto closeSource = qScopeGuard([source] { ::close(source); });
    int target = m_old;
    if (target < 0)
        target =
            retryInterrupted([&] { return ::open(m_target.constData(), O_WRONLY | kOpenFlags); });
    if (target < 0)
        return false;
    const auto closeTarget = qScopeGuard([&] {
        if (target != m_old)
            ::close(target);
    });
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < m_oldSize;) {
        const ssize_t got =
            ::pread(source, buffer.data(), size_t(qMin<qint64>(buffer.size(), m_oldSize - done)),
                    off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        if (writeAll(target, m_target, buffer.constData(), got, done) != 0)
            return false;
        done += got;
    }
    return truncateFile(target, m_oldSize) == 0 && syncFile(target, m_target) == 0;
}

void OutputFile::removeOriginal() {
    if (!m_original.isEmpty()) {
        removeFile(m_original);
        m_original.clear();
    }
    if (!m_originalRecord.isEmpty()) {
        removeFile(m_originalRecord);
        syncFolder(folderOf(m_originalRecord));
        m_originalRecord.clear();
    }
    if (m_recordFd >= 0) {
        ::close(m_recordFd);
        m_recordFd = -1;
    }
}

core::Status OutputFile::reserve(qint64 size) {
    if (!m_inPlace || size <= 0)
        return core::success();
    int error = offer(Step::Reserve, m_old, m_target, 0, size);
    if (error == 0)
        error = ::posix_fallocate(m_old, 0, off_t(size));
    if (error == 0)
        return core::success();
    // Only room beyond the old bytes was being made; a file system (or the library's fallback)
    // that made some of it before failing has grown the file, which goes back to its size.
    struct stat st;
    if (::fstat(m_old, &st) != 0 || qint64(st.st_size) != m_oldSize) {
        m_touched = true;
        if (truncateFile(m_old, m_oldSize) == 0 && syncFile(m_old, m_target) == 0 &&
            ::fstat(m_old, &st) == 0 && qint64(st.st_size) == m_oldSize)
            m_touched = false;
    }
    // A file system that cannot reserve is written without.
    if (!m_touched && (error == EOPNOTSUPP || error == EINVAL || error == ENOSYS))
        return core::success();
    return failed(error);
}

core::Status OutputFile::write(const char* data, qint64 size) {
    if (size <= 0)
        return core::success();
    if (m_inPlace)
        m_touched = true;
    const int fd = m_inPlace ? m_old : m_new;
    if (const int error = writeAll(fd, m_target, data, size, m_written); error != 0)
        return failed(error);
    m_written += size;
    return core::success();
}

core::Status OutputFile::writeAt(qint64 offset, const char* data, qint64 size) {
    Q_ASSERT(!m_inPlace);
    if (size <= 0)
        return core::success();
    if (m_inPlace)
        return failed(EINVAL);
    if (const int error = writeAll(m_new, m_target, data, size, offset); error != 0)
        return failed(error);
    return core::success();
}

core::Status OutputFile::commit() {
    if (m_inPlace) {
        if (m_written != m_oldSize) {
            m_touched = true;
            if (truncateFile(m_old, m_written) != 0)
                return failed(errno);
        }
        if (syncFile(m_old, m_target) != 0)
            return failed(errno);
        const int fd = std::exchange(m_old, -1);
        if (::close(fd) != 0)
            return failed(errno);
        // The new bytes are on the disk: the old ones are no longer needed.
        m_committed = true;
        m_touched = false;
        removeOriginal();
        return core::success();
    }
    // Every failure up to the rename leaves the old file as it was.
    if (syncFile(m_new, m_target) != 0)
        return failed(errno);
    NewFile file{std::exchange(m_new, -1), std::exchange(m_newPath, QByteArray())};
    m_unnamed = false;
    if (const int error =
            nameNewFile(file, m_target, m_old >= 0 ? Naming::Replace : Naming::NewOrReplace);
        error != 0)
        return failed(error);
    m_committed = true;
    syncFolder(folderOf(m_target));
    return core::success();
}

void setStepHook(StepHook hook) {
    const std::lock_guard lock(g_hookMutex);
    g_hooked.store(bool(hook), std::memory_order_release);
    g_hook = std::move(hook);
}

} // namespace orv::textfile::detail
