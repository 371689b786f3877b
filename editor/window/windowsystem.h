#pragma once

namespace orv::editor::window {

// Sends the window system what is queued for it now (a caption, a cursor), so that it shows
// while a command is still busy and before the event loop next waits. Nothing where the window
// system takes requests at once.
void flushWindowSystem();

// The wait cursor for as long as it lives, shown at once.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace orv::editor::window
