#pragma once

#include "common/core/result.h"

#include <functional>

class QWidget;

namespace orv::editor::window {

// Runs `work` on a thread of its own while the window goes on answering: it is painted, its
// timers run and the window manager's pings are answered, but no input reaches any window
// (keys, clicks, the wheel, drops, the context menu) until the work has ended. A close of
// `window` asked for meanwhile is done once the work has ended. Gives what the work gave.
// `work` must not touch widgets.
orv::core::Status runAnswering(QWidget* window, const std::function<orv::core::Status()>& work);

} // namespace orv::editor::window
