/*
 * Holds the folder for old bytes as a setting behind a mutex, and finds the copies that unfinished
 * writes left. takeLeftOriginals() works on the folder it is given, not on the setting. A copy X
 * has a record ".X.target" that holds the path of its file; once listed, the record becomes
 * ".X.told", which later scans pass over. The resulting list is what leftOriginalsNotice() puts
 * into words.
 */
#include "common/textfile/originals.h"

#include "common/textfile/diskpath.h"

#include <QDir>

#include <algorithm>
#include <mutex>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orv::textfile {

namespace {

std::mutex g_mutex;
QString g_folder;

} // namespace

void setOriginalsFolder(const QString& folder) {
    const std::lock_guard lock(g_mutex);
    g_folder = folder;
}

QString originalsFolder() {
    const std::lock_guard lock(g_mutex);
    return g_folder;
}

QList<LeftOriginal> takeLeftOriginals(const QString& folder) {
    QList<LeftOriginal> left;
#ifdef Q_OS_UNIX
    const QByteArray disk = diskPath(folder);
    DIR* dir = ::opendir(disk.constData());
    if (!dir)
        return left;
    QList<QByteArray> records;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArrayView name(entry->d_name);
        // More than 8 characters, the dot and ".target", so that a copy's name is left between
        // them. The name is copied because the entry does not outlive closedir().
        if (name.size() > 8 && name.startsWith('.') && name.endsWith(".target"))
            records.append(name.toByteArray());
    }
    ::closedir(dir);
    // The copies' names begin with the time of their write.
    std::sort(records.begin(), records.end());
    for (const QByteArray& name : records) {
        const QByteArray record = disk + '/' + name;
        // ".a.target" has 9 characters, so one is taken from position 1: the copy is "a".
        const QByteArray copy = disk + '/' + name.mid(1, name.size() - 8);
        // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps a named pipe from holding up
        // the open until a writer comes.
        const int fd = ::open(record.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A write that goes on holds its record locked.
        struct stat st;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        QByteArray file(qsizetype(qMin<off_t>(st.st_size, 64 * 1024)), Qt::Uninitialized);
        const ssize_t got = ::pread(fd, file.data(), size_t(file.size()), 0);
        // A failed read leaves no bytes here, and the copy is still listed.
        file.truncate(got > 0 ? qsizetype(got) : 0);
        struct stat copied;
        if (::lstat(copy.constData(), &copied) != 0) {
            // The write stopped before its copy was whole, so before it changed the file: there
            // is nothing to tell. A record only just made may be a write about to lock it.
            if (errno == ENOENT && ::time(nullptr) - st.st_mtime > 60)
                ::unlink(record.constData());
            ::close(fd);
            continue;
        }
        const QByteArray told = record.chopped(7) + ".told";
        // Renamed while the lock is held. Another program that opened the same record earlier gets
        // the lock only afterwards, and its own rename fails as the name is gone, so one of them
        // alone lists the copy.
        if (::rename(record.constData(), told.constData()) == 0)
            left.append({pathFromDisk(copy), pathFromDisk(file)});
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
    return left;
}

QString leftOriginalsNotice(const QList<LeftOriginal>& left) {
    QString text = QStringLiteral("前回、ファイルの書き換えが途中で終わりました。書き換える前の内容"
                                  "を控えとして残してあります。");
    // Both paths go into one arg() call, so a "%2" within the first path is not taken for a
    // placeholder.
    for (const LeftOriginal& one : left)
        text += QStringLiteral("\n\n控え：%1\n元のファイル：%2")
                    .arg(QDir::toNativeSeparators(one.copy), QDir::toNativeSeparators(one.file));
    return text;
}

} // namespace orv::textfile
