#pragma once

#include <functional>

namespace orv::editor::window {

// Runs `end` in the event loop when the process is asked to end by a signal: SIGTERM (the end
// of the session, a shutdown), SIGHUP (its terminal or session went away) or SIGINT (Ctrl+C in
// its terminal). The program then ends as its quit command ends it, and nothing is lost that
// the quit command keeps. Call once, after the application object exists.
void endOnSignals(std::function<void()> end);

} // namespace orv::editor::window
