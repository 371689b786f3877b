/*
 * Reads folders straight from the file system for the panel's lists and answers with names, or
 * with a failure that carries the system's reason. On Unix it goes through opendir and readdir, so
 * that errno tells why a folder could not be opened. listSubfolders() and listFiles() share one
 * reader and differ in the kind they ask for, the failure text and the pattern filter.
 * identifyFolder() notes the device that folderProblem() later compares with; nothing is
 * remembered here between calls, so the caller keeps that note.
 */
#include "common/panel/folderlisting.h"

#include "common/textfile/diskpath.h"
#include "common/textfile/systemreason.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <memory>
#else
#include <filesystem>
#include <system_error>
#endif

namespace orv::panel {

namespace {

using textfile::detail::FileAccess;

enum class Kind { Folder, File };

#ifdef Q_OS_UNIX
using Folder = std::unique_ptr<DIR, int (*)(DIR*)>;

// The unique_ptr closes the directory when it goes out of scope and does not call closedir on
// null, so a failed opendir can be tested like a plain pointer.
Folder openFolder(const QString& path) {
    return Folder(::opendir(textfile::diskPath(path).constData()), &::closedir);
}

// Names of the given kind, hidden ones (a leading dot) left out, each as nameFromDisk() gives
// it, so that names that are not UTF-8 are listed too. A link counts as what it leads to;
// named pipes, devices, sockets and broken links are system files, never listed.
core::Result<QStringList> entries(const QString& path, const QString& what, Kind kind) {
    if (path.isEmpty())
        return core::Failure{what, path, QStringLiteral("フォルダーが指定されていません。")};
    const Folder folder = openFolder(path);
    if (!folder)
        return core::Failure{what, path, textfile::detail::systemReason(errno, FileAccess::List)};
    QStringList names;
    while (const dirent* entry = ::readdir(folder.get())) {
        if (entry->d_name[0] == '.')
            continue;
        // d_type spares a stat where the file system fills it in. Pipes, sockets and devices leave
        // both flags false and so drop out below.
        bool isFolder = entry->d_type == DT_DIR;
        bool isFile = entry->d_type == DT_REG;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            // Flags of 0 make fstatat follow a link, so a link to a folder counts as a folder,
            // while a broken link fails here and is skipped. The lookup starts from the open
            // directory's descriptor, so it stays in the folder being read even if its path is
            // renamed meanwhile.
            if (::fstatat(::dirfd(folder.get()), entry->d_name, &st, 0) != 0)
                continue;
            isFolder = S_ISDIR(st.st_mode);
            isFile = S_ISREG(st.st_mode);
        }
        if (kind == Kind::Folder ? isFolder : isFile)
            names << textfile::nameFromDisk(entry->d_name);
    }
    return names;
}
#else
Result<QStringList> entries(const QString& path, const QString& what, Kind kind) {
    if (Status s = checkFolder(path, what); !s)
        return s.failure();
    return QDir(path).entryList(kind == Kind::Folder ? QDir::Dirs | QDir::NoDotAndDotDot
                                                     : QDir::Files);
}
#endif

// By name, ignoring case; names that differ only in case in a fixed order.
void sortNames(QStringList& names) {
    // The tie is broken by a case-sensitive comparison because std::sort is not stable and could
    // otherwise swap such names from one reading to the next. "A.txt" comes before "a.txt", since
    // 'A' (65) is below 'a' (97).
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = QString::compare(a, b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
}

} // namespace

QString normalizeFolderPath(const QString& path) {
    // With /home/u as the current folder, "sub/../x" gives /home/u/x. cleanPath() works on the
    // text alone, so ".." after a symbolic link leads to the folder that holds the link, not to
    // the parent of its target.
    return QDir::cleanPath(QDir(textfile::currentFolder()).absoluteFilePath(path));
}

// Climbs from the folder to its root and puts each step in front of the last: /a/b gives "/",
// "/a", "/a/b".
QStringList parentChain(const QString& normalizedPath) {
    QStringList chain;
    QString p = normalizedPath;
    for (;;) {
        chain.prepend(p);
        if (QDir(p).isRoot())
            break;
        const QString parent = QFileInfo(p).path();
        // Ends the climb for a path with no root above it: the parent of a relative name comes
        // down to ".", which is its own parent and would repeat for ever.
        if (parent == p || parent.isEmpty() || parent == QLatin1String("."))
            break;
        p = parent;
    }
    return chain;
}

core::Status checkFolder(const QString& path, const QString& what) {
    if (path.isEmpty())
        return core::Failure{what, path, QStringLiteral("フォルダーが指定されていません。")};
#ifdef Q_OS_UNIX
    if (!openFolder(path))
        return core::Failure{what, path, textfile::detail::systemReason(errno, FileAccess::List)};
#else
    // QDir lists an unreadable folder as an empty one; opening it here gives the reason.
    std::error_code error;
    const std::filesystem::directory_iterator probe(QFileInfo(path).filesystemAbsoluteFilePath(),
                                                    error);
    if (error)
        return Failure{what, path, textfile::detail::systemReason(error.value(), FileAccess::List)};
#endif
    return core::success();
}

FolderIdentity identifyFolder([[maybe_unused]] const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st;
    // When stat fails, known stays false and folderProblem() leaves out the device comparison.
    if (::stat(textfile::diskPath(path).constData(), &st) == 0)
        return {true, quint64(st.st_dev)};
#endif
    return {};
}

QString folderProblem(const QString& path, const FolderIdentity& opened) {
#ifdef Q_OS_UNIX
    struct stat st;
    if (::stat(textfile::diskPath(path).constData(), &st) != 0)
        return textfile::detail::systemReason(errno, FileAccess::Write);
    if (opened.known && quint64(st.st_dev) != opened.device)
        return QStringLiteral("フォルダーのあるドライブが取り外されたか、接続が切れています。"
                              "ドライブを接続し直してから、フォルダーを開き直してください。");
#else
    if (!QFileInfo(path).isDir())
        return textfile::detail::systemReason(ENOENT, FileAccess::Write);
    Q_UNUSED(opened);
#endif
    return QString();
}

core::Result<QStringList> listSubfolders(const QString& path) {
    core::Result<QStringList> names =
        entries(path, QStringLiteral("フォルダーを開けません。"), Kind::Folder);
    if (names)
        sortNames(names.value());
    return names;
}

core::Result<QStringList> listFiles(const QString& path, const QString& pattern) {
    core::Result<QStringList> names =
        entries(path, QStringLiteral("フォルダーのファイルを読み込めません。"), Kind::File);
    if (!names)
        return names;
    if (!pattern.isEmpty()) {
        // The wildcards "*" and "?" as QDir's name filters take them, ignoring case.
        const QRegularExpression match(QRegularExpression::wildcardToRegularExpression(pattern),
                                       QRegularExpression::CaseInsensitiveOption);
        // The converted pattern is anchored at both ends, so the whole name has to match: "*.txt"
        // takes "A.TXT" but not "a.txt.bak".
        names.value().removeIf([&](const QString& name) { return !match.match(name).hasMatch(); });
    }
    sortNames(names.value());
    return names;
}

} // namespace orv::panel
