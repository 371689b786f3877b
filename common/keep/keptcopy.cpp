/*
 * Names, writes and moves copies so that a copy's final name appears only on a finished file. A
 * new text goes to a hidden file in the target folder; moveToNewCopy then renames it to the first
 * free name that copyName builds and syncs the folder. Text that code page 932 cannot hold in full
 * gets a second file beside the copy through writeExactText, which also clears a stale one. The
 * single-string and in-pieces entry points feed the same two templates, so a change there affects
 * both. Failures come back as values, not as messages.
 */
#include "common/keep/keptcopy.h"

#include "common/codec/cp932.h"
#include "common/textfile/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace orv::keep {

namespace {

// isCopyName matches this layout by pattern, so the two change together. Hyphens stand in the time
// because a colon is among the characters that unsafe() refuses on Windows.
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH-mm-ss");
const QString kWhat = QStringLiteral("控えを保存できませんでした。");
constexpr qsizetype kMaxNameBytes = 255;
constexpr int kMaxNumber = 1000;

bool unsafe(QChar c) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('/') ||
        c == QLatin1Char('\\'))
        return true;
#ifdef Q_OS_WIN
    if (QStringView(u"<>:\"|?*").contains(c))
        return true;
#endif
    return false;
}

// The name as one harmless part of a file name.
QString safePart(const QString& name) {
    // Dots stay, so a name of ".." comes through unchanged; it leads nowhere because copyName puts
    // the time in front of it.
    QString part = name;
    for (QChar& c : part)
        if (unsafe(c))
            c = QLatin1Char('_');
    return part;
}

// Cuts `part` at a character boundary so that `fixedBytes` and the part fit the limit.
QString shortened(const QString& part, qsizetype fixedBytes) {
    // The limit counts UTF-8 bytes, not characters. With a time and space of 20 bytes and ".txt"
    // of 4, 231 bytes remain: 77 kanji of 3 bytes each fit exactly, and an 80-kanji name loses its
    // last three. A surrogate pair is taken as one step, so it is never split.
    qsizetype bytes = fixedBytes;
    qsizetype end = 0;
    while (end < part.size()) {
        const qsizetype step = part.at(end).isHighSurrogate() && end + 1 < part.size() &&
                                       part.at(end + 1).isLowSurrogate()
                                   ? 2
                                   : 1;
        const qsizetype size = part.mid(end, step).toUtf8().size();
        if (bytes + size > kMaxNameBytes)
            break;
        bytes += size;
        end += step;
    }
    return part.left(end);
}

// Makes the folder's entries as lasting as the files they name: a copy that was made, or a
// folder for copies, is not lost with the power once it has been said to be kept.
void syncFolder(const QString& folder) {
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Makes the folder and its missing parents, each made folder's entry synced in its parent.
bool makeFolder(const QString& path, QFile::Permissions permissions) {
    const QFileInfo info(path);
    // An existing folder is accepted before the permissions are looked at, so they apply only to a
    // folder made here.
    if (info.isDir())
        return true;
    const QString parent = info.absolutePath();
    // The recursion ends at the root, whose parent is itself. Parents get empty permissions, which
    // select the plain mkdir below; the restricted ones are for the last folder alone.
    if (parent != info.absoluteFilePath() && !makeFolder(parent, {}))
        return false;
    const bool made = permissions ? QDir().mkdir(path, permissions) : QDir().mkdir(path);
    if (!made)
        return QFileInfo(path).isDir(); // made meanwhile by another program
    syncFolder(parent);
    return true;
}

core::Failure failed(const QString& path, const QString& reason) {
    return core::Failure{kWhat, path, reason};
}

} // namespace

QString stateHome(const QString& stateHome, const QString& home) {
    if (!stateHome.isEmpty() && QDir::isAbsolutePath(stateHome))
        return QDir::cleanPath(stateHome);
    return QDir::cleanPath(home + QStringLiteral("/.local/state"));
}

QString stateHome() {
    return stateHome(qEnvironmentVariable("XDG_STATE_HOME"), QDir::homePath());
}

QString copyName(const QDateTime& time, const QString& name, int number) {
    const QString stamp = time.toString(kTimeFormat);
    const QString tail =
        (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + QStringLiteral(".txt");
    const QString part = safePart(name);
    if (part.isEmpty())
        return stamp + tail;
    const QString head = stamp + QLatin1Char(' ');
    return head + shortened(part, head.toUtf8().size() + tail.toUtf8().size()) + tail;
}

bool isCopyName(const QString& fileName) {
    // Checks the form only: "2026-99-99T99-99-99.txt" matches too. The optional group starts with
    // a space and covers the name, the number or both. The hidden ".part-" files of writeCopy
    // never match.
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d( .*)?\\.txt$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

bool makePrivateFolder(const QString& path) {
    return makeFolder(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

core::Result<QString> moveToNewCopy(const QString& path, const QString& folder,
                                    const QDateTime& time, const QString& name) {
    if (!makePrivateFolder(folder))
        return failed(folder, QStringLiteral("フォルダーを作れませんでした。"));
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString target = folder + QLatin1Char('/') + copyName(time, name, number);
        if (QFileInfo::exists(target))
            continue;
        QFile file(path);
        // Refuses to replace a file of that name, so that a copy made at the same moment by
        // another program stays.
        if (file.rename(target)) {
            syncFolder(folder);
            // A file that came from another folder has lost its entry there, so that folder is
            // synced as well. The hidden file of writeCopy lies in the target folder and needs one
            // sync.
            if (const QString from = QFileInfo(path).absolutePath();
                from != QFileInfo(folder).absoluteFilePath())
                syncFolder(from);
            return target;
        }
        // The name was free a moment ago. If it exists now, another program took it and the next
        // number is tried; if not, the rename failed for a reason that another number would not
        // cure.
        if (!QFileInfo::exists(target))
            return failed(target, file.errorString());
    }
    return failed(folder, QStringLiteral("同じ時刻の控えが多すぎます。"));
}

QString exactTextPath(const QString& copyPath) {
    return copyPath + QStringLiteral(".utf8.txt");
}

namespace {

// The exact text beside a copy: `forEachPiece` hands the text's pieces to a function that
// returns false to stop.
template <typename Pieces>
core::Status writeExactText(const QString& copyPath, bool whole, const Pieces& forEachPiece) {
    const QString path = exactTextPath(copyPath);
    if (whole) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return failed(path, QStringLiteral("古い控えを消せませんでした。"));
        return core::success();
    }
    QSaveFile file(path);
    // Without a fallback, a folder that allows no temporary file gives an error instead of a
    // direct write, which could leave half a text.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return failed(path, file.errorString());
    bool written = true;
    forEachPiece([&file, &written](QStringView piece) {
        const QByteArray bytes = piece.toUtf8();
        // Returning false ends the pieces at the first short write, so a later piece cannot set
        // the flag back to true. The file is then not committed, and QSaveFile drops what was
        // written.
        written = file.write(bytes) == bytes.size();
        return written;
    });
    if (!written || !file.commit())
        return failed(path, file.errorString());
    return core::success();
}

} // namespace

core::Status keepExactText(const QString& copyPath, QStringView text) {
    return writeExactText(copyPath, codec::encodesWhole(text),
                          [text](const auto& piece) { piece(text); });
}

core::Status keepExactText(const QString& copyPath, const textfile::TextPieces& text) {
    return writeExactText(copyPath, encodesWhole(text), [&text](const auto& piece) {
        text.forEachPiece(
            [&piece](QStringView characters, qsizetype) { return piece(characters); });
    });
}

bool encodesWhole(const textfile::TextPieces& text) {
    bool whole = true;
    text.forEachPiece([&whole](QStringView characters, qsizetype) {
        // Holds the answer for the latest piece only; it is right for the whole because a false
        // result stops the walk. A text without pieces counts as whole.
        whole = codec::encodesWhole(characters);
        return whole;
    });
    return whole;
}

namespace {

template <typename Text>
core::Result<QString> writeCopy(const QString& folder, const QDateTime& time, const QString& name,
                                const Text& text) {
    if (!makePrivateFolder(folder))
        return failed(folder, QStringLiteral("フォルダーを作れませんでした。"));
    // Written whole under a hidden name first, then given its name.
    const QString part =
        folder + QStringLiteral("/.part-%1").arg(QRandomGenerator::global()->generate64(), 0, 36);
    // The hidden file lies in the target folder itself, so giving it its name is a rename within
    // one folder. On failure it is removed, and the reported path is the folder, since the hidden
    // name would mean nothing to the user.
    if (const core::Status written = textfile::WriteTextFile(part, text); !written) {
        QFile::remove(part);
        return failed(folder, written.failure().reason);
    }
    core::Result<QString> moved = moveToNewCopy(part, folder, time, name);
    if (!moved)
        QFile::remove(part);
    return moved;
}

} // namespace

core::Result<QString> writeNewCopy(const QString& folder, const QDateTime& time,
                                   const QString& name, QStringView text) {
    return writeCopy(folder, time, name, text);
}

core::Result<QString> writeNewCopy(const QString& folder, const QDateTime& time,
                                   const QString& name, const textfile::TextPieces& text) {
    return writeCopy(folder, time, name, text);
}

} // namespace orv::keep
