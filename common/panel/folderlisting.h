#pragma once

#include "common/core/result.h"

#include <QString>
#include <QStringList>

// Reading folders for the folder browser panel. Paths are in Qt's "/" form; a folder path ends
// with a separator only at a root. Every call reads the file system at once, synchronously.
// Names that are not UTF-8 on the disk are listed as their code page 932 text (diskpath.h),
// and paths made of them reach the same entries again. Failures give a Japanese reason.
namespace orv::panel {

// The absolute, cleaned form of a folder path (relative paths against the current folder).
// normalizeFolderPath(".") is the current folder.
QString normalizeFolderPath(const QString& path);

// The folder and its parents, root first, ending with the folder itself.
QStringList parentChain(const QString& normalizedPath);

// Succeeds when the folder can be opened for listing; otherwise the system's reason.
core::Status checkFolder(const QString& path, const QString& what);

// The device that holds a folder, as it was when the folder was opened.
struct FolderIdentity {
    bool known = false;
    quint64 device = 0;
};
FolderIdentity identifyFolder(const QString& path);

// Why nothing should be written into the folder any more: it is gone, or it now lies on another
// device than when it was opened (its drive went away and left the bare mount point, or another
// one was mounted there). The empty text while it is still where it was.
QString folderProblem(const QString& path, const FolderIdentity& opened);

// Names of the subfolders, sorted by name, without hidden ones.
core::Result<QStringList> listSubfolders(const QString& path);

// Names of the files that match the pattern ("*" and "?", case ignored; empty matches all),
// sorted by name, without hidden files (on Linux names that begin with a dot) and without
// system files (named pipes, devices, sockets, broken links).
core::Result<QStringList> listFiles(const QString& path, const QString& pattern);

} // namespace orv::panel
