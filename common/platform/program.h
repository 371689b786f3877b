#pragma once

#include "common/core/result.h"
// The start-up of both programs begins with orv::textfile::ignoreFileSizeSignal().
#include "common/textfile/processlimits.h"

#include <QString>

#include <functional>

class QApplication;
class QWidget;

namespace orv::platform {

// Start-up of either program: Japanese texts for Qt's own dialogs, the user's locale, the font
// substitutions and the priority of menu shortcuts over the focused element's keys.
void setupApplication(QApplication& app);

// Makes `folder` the place where this program's writes in place keep a file's old bytes until
// the new ones are on the disk, and, once the event loop runs, tells the user in a box over
// `window` of the copies that writes which never ended left there (each once).
void useOriginalsFolder(QWidget* window, const QString& folder);

// Ends the program at once: every window closes and the event loop stops. The calling handler
// must return right after the call.
void endProgram();

// Replaces endProgram (tests): the hook runs in its place. An empty hook restores it.
void setEndProgramHook(std::function<void()> hook);

// Starts the executable at the path as a separate process in the caller's current folder,
// asking it to open its window minimized; does not wait.
core::Status startProgramMinimized(const QString& executablePath);

// In the started program, before its window is created: whether it was asked to open
// minimized. Reads and removes the request, so it does not pass on to further programs.
bool takeStartMinimizedRequest();

} // namespace orv::platform
