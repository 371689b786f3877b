/*
 * Converts paths between QString and the bytes of Unix file names. Reading needs only the bytes:
 * UTF-8 if valid, otherwise code page 932. Writing has to ask the disk, because the text does not
 * tell which form a name has: diskPath() builds the path name by name and searches a folder where
 * the UTF-8 form is absent. The existence checks go through diskPath(), and currentFolder()
 * through pathFromDisk(). Elsewhere Qt's own functions do the work.
 */
#include "common/textfile/diskpath.h"

#include "common/codec/cp932.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringDecoder>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#endif

using namespace Qt::StringLiterals;

namespace orv::textfile {

namespace {

bool isAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

#ifdef Q_OS_UNIX

// The text of bytes that are valid UTF-8 (a byte order mark included), or a null string.
QString utf8Text(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error instead of a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom |
                                                     QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return QString();
    // Null means invalid here, so an empty input must give an empty string that is not null.
    return text.isNull() ? QString(u""_s) : text;
}

bool isUtf8(QByteArrayView bytes) {
    return !utf8Text(bytes).isNull();
}

bool exists(const QByteArray& path) {
    // lstat does not follow links, so the name of a dangling link counts as existing.
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// The names in folder whose bytes are not UTF-8, each with its code page 932 text.
QList<std::pair<QByteArray, QString>> codePageNames(const QByteArray& folder) {
    QList<std::pair<QByteArray, QString>> names;
    // An empty folder is the start of a relative path, hence the current folder.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(
        ::opendir(folder.isEmpty() ? "." : folder.constData()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArrayView name(entry->d_name);
        if (!isUtf8(name))
            names.append({name.toByteArray(), codec::decode(name)});
    }
    return names;
}

// The bytes of a name that does not exist in UTF-8 in folder.
QByteArray nameOnDisk(const QByteArray& folder, const QString& name, bool last) {
    const auto names = codePageNames(folder);
    for (const auto& [bytes, text] : names) {
        if (text == name)
            return bytes;
    }
    if (last) {
        // A new file named after the one beside it, by ASCII characters added to its name.
        const std::pair<QByteArray, QString>* base = nullptr;
        // The longest match wins: a name of 12 characters that extends names of 4 and 8 takes the
        // bytes of the second plus its own last 4 characters.
        for (const auto& entry : names) {
            if (name.size() > entry.second.size() && name.startsWith(entry.second) &&
                isAscii(QStringView(name).sliced(entry.second.size())) &&
                (!base || entry.second.size() > base->second.size()))
                base = &entry;
        }
        if (base)
            return base->first + QStringView(name).sliced(base->second.size()).toLatin1();
    }
    return name.toUtf8();
}

#endif

} // namespace

QString nameFromDisk(QByteArrayView bytes) {
#ifdef Q_OS_UNIX
    if (QString text = utf8Text(bytes); !text.isNull())
        return text;
    return codec::decode(bytes);
#else
    return QFile::decodeName(bytes.toByteArray());
#endif
}

QByteArray diskPath(const QString& path) {
    const QByteArray utf8 = path.toUtf8();
#ifdef Q_OS_UNIX
    // Every name in a path that exists as it is needs nothing more.
    if (isAscii(path) || exists(utf8))
        return utf8;
    const QStringList parts = path.split(QLatin1Char('/'));
    QByteArray out;
    bool missing = false; // a name on the way was found in neither form
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (i > 0)
            out += '/';
        const QByteArray asUtf8 = part.toUtf8();
        // Below a missing name nothing can be found, so the remaining names are added as UTF-8
        // without a search.
        if (missing || isAscii(part) || exists(out + asUtf8)) {
            out += asUtf8;
            continue;
        }
        const bool last = i == parts.size() - 1;
        const QByteArray bytes = nameOnDisk(out, part, last);
        missing = !exists(out + bytes);
        out += bytes;
    }
    return out;
#else
    return utf8;
#endif
}

QString pathFromDisk(QByteArrayView bytes) {
#ifdef Q_OS_UNIX
    if (QString text = utf8Text(bytes); !text.isNull())
        return text;
    // Each name is judged alone, so a UTF-8 folder above a code page 932 file keeps its text.
    // Splitting bytes is possible because '/' is never part of a longer character in either
    // encoding.
    QStringList parts;
    for (const QByteArray& part : bytes.toByteArray().split('/'))
        parts << nameFromDisk(part);
    return parts.join(QLatin1Char('/'));
#else
    return QFile::decodeName(bytes.toByteArray());
#endif
}

bool existsOnDisk(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows links, so a dangling link gives false here although diskPath() finds its name.
    return !path.isEmpty() && ::stat(diskPath(path).constData(), &st) == 0;
#else
    return QFileInfo::exists(path);
#endif
}

bool isFolderOnDisk(const QString& path) {
#ifdef Q_OS_UNIX
    struct stat st;
    return !path.isEmpty() && ::stat(diskPath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
#else
    return QFileInfo(path).isDir();
#endif
}

QString currentFolder() {
#ifdef Q_OS_UNIX
    QByteArray bytes(4096, Qt::Uninitialized);
    // ERANGE means that the buffer is too small: 4096 bytes become 8192, and so on. Other errors
    // leave the answer to Qt.
    while (!::getcwd(bytes.data(), size_t(bytes.size()))) {
        if (errno != ERANGE)
            return QDir::currentPath();
        bytes.resize(bytes.size() * 2);
    }
    bytes.truncate(qsizetype(std::strlen(bytes.constData())));
    return pathFromDisk(bytes);
#else
    return QDir::currentPath();
#endif
}

} // namespace orv::textfile
