#pragma once

#include <QString>

class QFileDevice;

namespace orv::detail {

enum class FileAccess { Read, Write };

// The reason for a failed file operation, in Japanese where the cause is a common one.
// error is errno as the failing call left it (0 when unknown); the device's own message is the
// fallback.
QString systemReason(int error, const QFileDevice& device, const QString& path, FileAccess access);

} // namespace orv::detail
