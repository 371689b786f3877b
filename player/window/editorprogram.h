#pragma once

#include <QString>

namespace orv::player::window {

// The editor's executable, looked for in the folder that the file list shows.
#ifdef Q_OS_WIN
inline const QString kEditorExecutable = QStringLiteral("kardo.exe");
#else
inline const QString kEditorExecutable = QStringLiteral("kardo");
#endif

} // namespace orv::player::window
