#pragma once

#include "common/core/result.h"

#include <QString>

class QFileDevice;

namespace orv::textfile::detail {

enum class FileAccess {
    Read,  // reading a file
    Write, // writing a file
    List,  // opening a folder to list it
};

// Why a path cannot name a file at all, or the empty text when it can. Qt cuts a name at a
// NUL character, so such a path would open another file.
QString pathProblem(const QString& path);

// The reason for a failed file operation, as one Japanese sentence for the causes a user meets;
// the system's own message for the rare others. error is errno as the failing call left it.
QString systemReason(int error, FileAccess access);

// The same, for a Qt device whose call failed: errno when it is known (0 when not), else the
// device's own message.
QString systemReason(int error, const QFileDevice& device, const QString& path, FileAccess access);

// Why a file of this kind (st_mode) is neither read nor written: a folder, a named pipe, a
// device or a socket. The empty text for a regular file.
QString fileKindReason(unsigned mode);

// "ファイルを読み込めませんでした。" or "ファイルに書き込めませんでした。".
QString whatFailed(FileAccess access);

} // namespace orv::textfile::detail
