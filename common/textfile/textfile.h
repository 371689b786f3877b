#pragma once

#include "core/result.h"

#include <QString>
#include <QStringView>

namespace orv {

// Reads a whole code page 932 file. Every line (ended by CR LF, a lone CR or the end of the
// file) is followed by CR LF in the text; a lone LF stays inside its line. An empty file
// gives the empty text. The file is closed before the call returns.
//
// On failure: what is "ファイルを読み込めませんでした。", path the path as given, reason a
// Japanese sentence for the cause (no file, a folder, no permission, too large for memory…).
Result<QString> ReadTextFile(const QString& path);

// Creates or replaces the file with the text encoded in code page 932, followed by CR LF.
// A failed write leaves an existing file as it was, except in a folder that refuses new files,
// where the file can only be written in place. An existing file keeps its permissions.
//
// On failure: what is "ファイルに書き込めませんでした。", path and reason as for ReadTextFile.
Status WriteTextFile(const QString& path, QStringView text);

} // namespace orv
