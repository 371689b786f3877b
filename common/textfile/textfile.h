#pragma once

#include "core/result.h"

#include <QString>
#include <QStringView>

namespace orv {

// Reads a whole code page 932 file. Every line (ended by CR LF, a lone CR or the end of the
// file) is followed by CR LF in the text; a lone LF stays inside its line. An empty file
// gives the empty text. The file is closed before the call returns.
Result<QString> ReadTextFile(const QString& path);

// Creates or replaces the file with the text encoded in code page 932, followed by CR LF.
// A failed write leaves an existing file as it was.
Status WriteTextFile(const QString& path, QStringView text);

} // namespace orv
