#pragma once

#include "common/core/result.h"

#include <QString>

namespace orv::player::launch {

// The editor's executable: "kardo.exe" on Windows, "kardo" elsewhere.
#ifdef Q_OS_WIN
inline const QString kEditorExecutable = QStringLiteral("kardo.exe");
#else
inline const QString kEditorExecutable = QStringLiteral("kardo");
#endif

// The editor that F5 starts: the one in the folder that the file list shows whenever that folder
// holds one (whatever it turns out to be, so a file that cannot run is reported as such);
// otherwise the one installed beside the player's own executable. When neither exists, the
// failure names both places.
core::Result<QString> chooseEditor(const QString& quizFolder, const QString& programFolder);

// The folder of the running executable, read from the kernel's link /proc/self/exe (never from
// a search path or the command line); on systems without it, Qt's application folder. Empty
// when it cannot be read.
QString programFolder();

} // namespace orv::player::launch
