#pragma once

#include "common/core/result.h"

#include <QString>
#include <QStringView>

namespace orv::textfile {

// Reads a whole code page 932 file. Every line (ended by CR LF, a lone CR or the end of the
// file) is followed by CR LF in the text; a lone LF stays inside its line. An empty file
// gives the empty text. Only a regular file (or a link to one) is read: a folder, a named pipe,
// a device or a socket fails at once. The file is closed before the call returns.
//
// On failure: what is "ファイルを読み込めませんでした。", path the path as given, reason a
// Japanese sentence for the cause (no file, a folder, no permission, too large for memory…).
core::Result<QString> ReadTextFile(const QString& path);

// Creates or replaces the file with the text encoded in code page 932, followed by CR LF.
// Success means that all of it is on the disk. A failed write leaves an existing file as it
// was: the new text replaces it only once written whole. A file that cannot be replaced without
// losing something (in a folder that refuses new files, with other hard links, of an owner that
// a new file could not be given) is written in place, after its room is reserved; only a
// failure after that (a disk error) can leave it damaged, and the reason then says so. An
// existing file keeps its owner, group, permissions and extended attributes; a link is
// followed to its file. Only regular files are written.
//
// On failure: what is "ファイルに書き込めませんでした。", path and reason as for ReadTextFile.
core::Status WriteTextFile(const QString& path, QStringView text);

} // namespace orv::textfile
