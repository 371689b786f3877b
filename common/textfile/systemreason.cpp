/*
 * Turns an errno value, a failed Qt device or a file's mode into a message for the user. An empty
 * text means "nothing to say" throughout: sentenceFor() gives it for a code without a sentence,
 * and systemReason() then falls back to the system's message, while pathProblem() and
 * fileKindReason() give it when they have no objection. No state is kept, so errno must be passed
 * in before another call changes it.
 */
#include "common/textfile/systemreason.h"

#include <QFileDevice>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace orv::textfile::detail {

namespace {

// Our own sentences for the causes a user meets; strerror is Japanese only where the system
// carries its translations and the user's locale asks for them.
QString sentenceFor(int error, FileAccess access) {
    switch (error) {
    case ENOENT:
        // The same code means different things: a write creates a missing file, so ENOENT there
        // points to the folder.
        switch (access) {
        case FileAccess::Read:
            return QStringLiteral("ファイルが見つかりません。");
        case FileAccess::Write:
            return QStringLiteral("保存先のフォルダーが見つかりません。");
        case FileAccess::List:
            return QStringLiteral("フォルダーが見つかりません。");
        }
        // Reached only by a value outside the enumerators; without it such a value would fall into
        // the ENOTDIR case.
        break;
    case ENOTDIR:
        return access == FileAccess::List
                   ? QStringLiteral("フォルダーではないものが指定されています。")
                   : QStringLiteral("パスの途中にフォルダーではないものがあります。");
    case EISDIR:
        return QStringLiteral("ファイルではなくフォルダーが指定されています。");
    case EACCES:
    case EPERM:
        return QStringLiteral("アクセスが拒否されました。");
    case EROFS:
        return QStringLiteral("読み取り専用のドライブです。");
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota is told as a full disk. Not every platform defines the code, hence the
    // #ifdef.
    case EDQUOT:
#endif
        return QStringLiteral("ディスクの空き容量が足りません。");
    case EFBIG:
        return QStringLiteral("ファイルが大きすぎます。");
    case ENAMETOOLONG:
        return QStringLiteral("ファイル名またはパスが長すぎます。");
    case EILSEQ:
        return QStringLiteral("ファイル名に使えない文字が含まれています。");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("ファイルがほかのプログラムで使用中です。");
    case EIO:
        return QStringLiteral("ディスクの読み書き中にエラーが発生しました。");
    case ENXIO:
    case ENODEV:
#ifdef ENOMEDIUM
    case ENOMEDIUM:
#endif
        return QStringLiteral("ドライブの準備ができていません。");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("開いているファイルが多すぎます。");
    case ENOMEM:
        return QStringLiteral("メモリが足りません。");
    case ELOOP:
        return QStringLiteral("シンボリックリンクが循環しています。");
    default:
        break;
    }
    return QString();
}

} // namespace

QString pathProblem(const QString& path) {
    if (path.isEmpty()) {
        return QStringLiteral("ファイル名が指定されていません。");
    }
    if (path.contains(QChar(0))) {
        return QStringLiteral("ファイル名に使えない文字が含まれています。");
    }
    return QString();
}

QString systemReason(int error, FileAccess access) {
    const QString sentence = sentenceFor(error, access);
    if (!sentence.isEmpty())
        return sentence;
    // strerror(0) would describe a success, which makes no sense as the reason for a failure.
    if (error == 0)
        return QStringLiteral("原因不明のエラーが発生しました。");
    // strerror answers in the locale's encoding, not necessarily UTF-8.
    return QString::fromLocal8Bit(std::strerror(error));
}

// errno is preferred to the device's text, so a value left by an earlier call would be told as the
// cause. The callers in fileio_qt.cpp set errno to 0 before each Qt call for this reason.
QString systemReason(int error, const QFileDevice& device, const QString& path, FileAccess access) {
    // Qt refuses a folder itself, without a system call that fails.
    if (error == 0 && QFileInfo(path).isDir()) {
        // The caller then reads the folder sentence, not Qt's own text.
        error = EISDIR;
    }
    if (error != 0) {
        return systemReason(error, access);
    }
    return device.errorString();
}

QString fileKindReason([[maybe_unused]] unsigned mode) {
#ifdef Q_OS_UNIX
    if (S_ISREG(mode))
        return QString();
    // The access given does not matter, as the EISDIR sentence is the same for all of them.
    if (S_ISDIR(mode))
        return sentenceFor(EISDIR, FileAccess::Read);
    if (S_ISFIFO(mode))
        return QStringLiteral("ファイルではなく名前付きパイプ（FIFO）が指定されています。");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("ファイルではなくデバイスが指定されています。");
    if (S_ISSOCK(mode))
        return QStringLiteral("ファイルではなくソケットが指定されています。");
    return QStringLiteral("通常のファイルではありません。");
#else
    return QString();
#endif
}

QString whatFailed(FileAccess access) {
    // Listing a folder shares the sentence for reading.
    return access == FileAccess::Write ? QStringLiteral("ファイルに書き込めませんでした。")
                                       : QStringLiteral("ファイルを読み込めませんでした。");
}

} // namespace orv::textfile::detail
