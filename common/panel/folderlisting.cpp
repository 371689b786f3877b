#include "panel/folderlisting.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace orv::folders {

QString normalizeFolderPath(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

QStringList parentChain(const QString& normalizedPath) {
    QStringList chain;
    QString p = normalizedPath;
    for (;;) {
        chain.prepend(p);
        if (QDir(p).isRoot())
            break;
        const QString parent = QFileInfo(p).path();
        if (parent == p || parent.isEmpty() || parent == QLatin1String("."))
            break;
        p = parent;
    }
    return chain;
}

Status checkFolder(const QString& path, const QString& what) {
    if (path.isEmpty())
        return Failure{what, path, QStringLiteral("フォルダーが指定されていません。")};
    // QDir lists an unreadable folder as an empty one; opening it here gives the system's reason.
    std::error_code error;
    const std::filesystem::directory_iterator probe(QFileInfo(path).filesystemAbsoluteFilePath(),
                                                    error);
    if (error)
        return Failure{what, path, QString::fromLocal8Bit(error.message())};
    return success();
}

Result<QStringList> listSubfolders(const QString& path) {
    if (Status s = checkFolder(path, QStringLiteral("フォルダーを開けません。")); !s)
        return s.failure();
    return QDir(path).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

Result<QStringList> listFiles(const QString& path, const QString& pattern) {
    if (Status s = checkFolder(path, QStringLiteral("フォルダーのファイルを読み込めません。")); !s)
        return s.failure();
    QDir dir(path);
    if (!pattern.isEmpty())
        dir.setNameFilters({pattern});
    // Without QDir::CaseSensitive the name filters ignore case; without QDir::Hidden hidden
    // files (and on Unix dot files) are left out.
    return dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

} // namespace orv::folders
