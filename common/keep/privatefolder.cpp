#include "common/keep/privatefolder.h"

#include "common/textfile/diskpath.h"
#include "common/textfile/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

namespace orv::keep {

namespace {

const QString kWhat = QStringLiteral("控えを保存できませんでした。");

QString shown(const QString& path) {
    // The root is kept as an empty path in OpenFolders, so that adding "/" and a name gives
    // "/name" without a double slash; it is turned back into "/" here.
    return QDir::toNativeSeparators(path.isEmpty() ? QStringLiteral("/") : path);
}

// What the walk found. `replaceable`: the folder itself is not fit, but what leads to it is,
// so that a fresh folder beside it may take its place.
struct Finding {
    QString problem;
    bool replaceable = false;
};

#ifdef Q_OS_UNIX

#ifndef O_PATH
// With O_PATH a folder can be opened without read permission on it; where the flag does not exist,
// the folders on the way must be readable too.
#define O_PATH O_RDONLY
#endif

constexpr int kMaxLinks = 40;

QString systemProblem(const QString& path, int error) {
    return QStringLiteral("「%1」: %2")
        .arg(shown(path),
             textfile::detail::systemReason(error, textfile::detail::FileAccess::Write));
}

QString modeText(mode_t mode) {
    // Four octal digits with the set-id and sticky bits: a mode of 0775 shows as "0775", a sticky
    // one as "1777".
    return QStringLiteral("%1").arg(uint(mode & 07777), 4, 8, QLatin1Char('0'));
}

// The folders opened so far, from the root; each with the path that names it.
class OpenFolders {
public:
    ~OpenFolders() { clear(); }
    bool openRoot() {
        // Starting over closes whatever was open, so an absolute link target can restart the walk.
        // If the open fails the list stays empty and fd() must not be called; walk returns at once
        // in that case.
        clear();
        const int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        m_folders.push_back({fd, QString(), false});
        return true;
    }
    void push(int fd, const QString& path) { m_folders.push_back({fd, path, false}); }
    void pop() {
        // The root is never popped: ".." at the root stays there, as in the system's own lookup.
        if (m_folders.size() > 1) {
            ::close(m_folders.back().fd);
            m_folders.pop_back();
        }
    }
    int fd() const { return m_folders.back().fd; }
    const QString& path() const { return m_folders.back().path; }
    // Whether this folder has passed wayProblem. The flag lives with the descriptor, so a folder
    // reached again by ".." is not judged twice, while one opened anew is.
    bool& checked() { return m_folders.back().checked; }

private:
    struct Folder {
        int fd;
        QString path;
        bool checked;
    };
    void clear() {
        for (const Folder& f : m_folders)
            ::close(f.fd);
        m_folders.clear();
    }
    std::vector<Folder> m_folders;
};

void pushFront(std::deque<QByteArray>& pending, const QByteArray& path) {
    const QList<QByteArray> parts = path.split('/');
    // Goes backwards because each part is put at the front: "a/b" pushes b, then a, and a is taken
    // first, ahead of what was still pending.
    for (auto it = parts.crbegin(); it != parts.crend(); ++it)
        pending.push_front(*it);
}

// Makes a folder's new entry lasting: a copy kept in a folder made now is not lost with the
// power once it has been said to be kept. A hint: nothing to do where it cannot be done.
void syncFolderAt(int folder, const char* name) {
    // Opened anew for reading, because a descriptor opened with O_PATH cannot be synced.
    const int fd = ::openat(folder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A folder on the way: the user's or root's, and changeable by nobody else (a sticky folder
// lets nobody move another's entries).
QString wayProblem(const struct stat& st, const QString& path, uid_t me) {
    if (st.st_uid != me && st.st_uid != 0)
        return QStringLiteral("途中のフォルダー「%1」はほかのユーザー（UID %2）のものです。")
            .arg(shown(path))
            .arg(st.st_uid);
    // 0755 passes, 0775 is refused, and 1777, as a shared temporary folder has, passes through the
    // sticky bit.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) && !(st.st_mode & S_ISVTX))
        return QStringLiteral("途中のフォルダー「%1」には、ほかのユーザーも書きこめます"
                              "（アクセス権 %2）。")
            .arg(shown(path), modeText(st.st_mode));
    return QString();
}

Finding walk(const QString& path, bool create) {
    const uid_t me = ::geteuid();
    OpenFolders folders;
    if (!folders.openRoot())
        return {systemProblem(QStringLiteral("/"), errno)};
    std::deque<QByteArray> pending;
    pushFront(pending, textfile::diskPath(path));
    QString current;
    int links = 0;
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            folders.pop();
            continue;
        }
        // The folder that holds the name is on the way: judged once, by what was opened.
        if (!folders.checked()) {
            struct stat st = {};
            if (::fstat(folders.fd(), &st) != 0)
                return {systemProblem(folders.path(), errno)};
            if (QString problem = wayProblem(st, folders.path(), me); !problem.isEmpty())
                return {problem};
            folders.checked() = true;
        }
        const QString named = folders.path() + QLatin1Char('/') + textfile::nameFromDisk(name);
        // True when nothing but empty names and "." follows, so that this name is the folder asked
        // for. Only then can a stranger's link be replaced by a folder beside it; further up, the
        // way itself is unfit.
        const bool last = std::all_of(pending.begin(), pending.end(),
                                      [](const QByteArray& n) { return n.isEmpty() || n == "."; });
        struct stat st = {};
        if (::fstatat(folders.fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error == ENOENT && create) {
                // Owner-only from the start, for missing parents as well. EEXIST means that
                // another program made the entry in between, and it is then examined like one
                // found there.
                if (::mkdirat(folders.fd(), name.constData(), 0700) != 0) {
                    if (errno != EEXIST)
                        return {systemProblem(named, errno)};
                } else {
                    syncFolderAt(folders.fd(), ".");
                }
                pending.push_front(name); // looked at again, as made
                continue;
            }
            return {systemProblem(named, error)};
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != me && st.st_uid != 0)
                return {QStringLiteral("「%1」はほかのユーザー（UID %2）のシンボリックリンクです。")
                            .arg(shown(named))
                            .arg(st.st_uid),
                        last};
            // Counts over the whole walk, not per name, so links that lead to each other end with
            // an error at the 41st.
            if (++links > kMaxLinks)
                return {systemProblem(named, ELOOP)};
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t size =
                ::readlinkat(folders.fd(), name.constData(), target.data(), target.size());
            if (size < 0)
                return {systemProblem(named, errno)};
            target.truncate(size);
            // A relative target continues from the folder that holds the link, which is still on
            // top; an absolute one starts again at the root. Either way, the target's names go
            // through the same checks as the given path.
            if (target.startsWith('/') && !folders.openRoot())
                return {systemProblem(QStringLiteral("/"), errno)};
            pushFront(pending, target);
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return {QStringLiteral("「%1」はフォルダーではありません。").arg(shown(named))};
        // O_NOFOLLOW with O_DIRECTORY makes the open fail if a link has taken the folder's place
        // since fstatat, instead of following it.
        const int fd =
            ::openat(folders.fd(), name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return {systemProblem(named, errno)};
        folders.push(fd, named);
    }

    // The folder itself: the user's, and closed to everybody else.
    struct stat st = {};
    if (::fstat(folders.fd(), &st) != 0)
        return {systemProblem(folders.path(), errno)};
    if (st.st_uid != me)
        return {QStringLiteral("フォルダー「%1」はほかのユーザー（UID %2）のものです。")
                    .arg(shown(folders.path()))
                    .arg(st.st_uid),
                true};
    // Any right for group or others is too much here, even reading: 0700 passes, 0750 does not.
    // This is stricter than wayProblem, which minds only writing.
    if (st.st_mode & 077)
        return {QStringLiteral("フォルダー「%1」は、ほかのユーザーも開けます（アクセス権 %2）。")
                    .arg(shown(folders.path()), modeText(st.st_mode)),
                true};
    return {};
}

// A fresh owner-only folder beside `path`, or the empty text with *problem set.
QString freshFolderBeside(const QString& path, QString* problem) {
    const QFileInfo info(path);
    // For a folder "orv" and user 1000 the pattern is "orv.1000.XXXXXX". mkdtemp fills in the X's
    // in place, so afterwards the array holds the real path; it makes the folder with mode 0700.
    QByteArray pattern = textfile::diskPath(info.path()) + '/' +
                         QFile::encodeName(info.fileName()) + '.' +
                         QByteArray::number(qulonglong(::geteuid())) + ".XXXXXX";
    if (!::mkdtemp(pattern.data())) {
        *problem = systemProblem(info.path(), errno);
        return QString();
    }
    syncFolderAt(AT_FDCWD, textfile::diskPath(info.path()).constData());
    return textfile::pathFromDisk(pattern);
}

#else

Finding walk(const QString& path, bool create) {
    if (QFileInfo(path).isDir())
        return {};
    if (create && QDir().mkpath(path))
        return {};
    return {QStringLiteral("フォルダー「%1」を作れませんでした。").arg(shown(path))};
}

QString freshFolderBeside(const QString& path, QString* problem) {
    *problem =
        QStringLiteral("フォルダー「%1」の代わりのフォルダーを作れませんでした。").arg(shown(path));
    return QString();
}

#endif

QMutex& replacementsLock() {
    static QMutex lock;
    return lock;
}

// The folders that took the place of a program's folder in this process.
QHash<QString, QString>& replacements() {
    static QHash<QString, QString> map;
    return map;
}

} // namespace

QString privateFolderProblem(const QString& path, bool create) {
    if (!QDir::isAbsolutePath(path))
        return QStringLiteral("「%1」は絶対パスではありません。").arg(path);
    return walk(QDir::cleanPath(path), create).problem;
}

core::Result<UsableFolder> usablePrivateFolder(const QString& given) {
    if (!QDir::isAbsolutePath(given))
        return core::Failure{kWhat, given, QStringLiteral("絶対パスではありません。")};
    const QString path = QDir::cleanPath(given);
    const Finding found = walk(path, true);
    if (found.problem.isEmpty())
        return UsableFolder{path, {}};
    if (!found.replaceable)
        return core::Failure{kWhat, path, found.problem};

    const QMutexLocker locker(&replacementsLock());
    if (const auto it = replacements().constFind(path); it != replacements().constEnd()) {
        if (walk(*it, false).problem.isEmpty())
            return UsableFolder{*it, {}};
    }
    QString problem;
    const QString fresh = freshFolderBeside(path, &problem);
    if (fresh.isEmpty())
        return core::Failure{kWhat, path, found.problem + QLatin1Char(' ') + problem};
    // Made where the check above found every folder on the way sound; checked all the same.
    if (const Finding made = walk(fresh, false); !made.problem.isEmpty())
        return core::Failure{kWhat, fresh, made.problem};
    replacements().insert(path, fresh);
    return UsableFolder{fresh,
                        QStringLiteral("%1 ほかのユーザーに読まれたり置きかえられたりしないよう"
                                       "、控えはこのフォルダーではなく「%2」に保存します。")
                            .arg(found.problem, shown(fresh))};
}

} // namespace orv::keep
