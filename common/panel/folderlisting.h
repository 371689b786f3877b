#pragma once

#include "core/result.h"

#include <QString>
#include <QStringList>

// Reading folders for the folder browser panel. Paths are in Qt's "/" form; a folder path ends
// with a separator only at a root. Every call reads the file system at once, synchronously.
namespace orv::folders {

// The absolute, cleaned form of a folder path (relative paths against the current folder).
QString normalizeFolderPath(const QString& path);

// The folder and its parents, root first, ending with the folder itself.
QStringList parentChain(const QString& normalizedPath);

// Succeeds when the folder can be opened for listing; otherwise the system's reason.
Status checkFolder(const QString& path, const QString& what);

// Names of the subfolders, sorted by name, without hidden ones.
Result<QStringList> listSubfolders(const QString& path);

// Names of the files that match the pattern ("*" and "?", case ignored; empty matches all),
// sorted by name, without hidden files (on Linux also names that begin with a dot).
Result<QStringList> listFiles(const QString& path, const QString& pattern);

} // namespace orv::folders
