#pragma once

#include <QString>

class QFileDevice;

namespace orv::detail {

enum class FileAccess { Read, Write };

// Why a path cannot name a file at all, or the empty text when it can. Qt cuts a name at a
// NUL character, so such a path would open another file.
QString pathProblem(const QString& path);

// The reason for a failed file operation, in Japanese where the cause is a common one.
// error is errno as the failing call left it (0 when unknown); the device's own message is the
// fallback.
QString systemReason(int error, const QFileDevice& device, const QString& path, FileAccess access);

} // namespace orv::detail
