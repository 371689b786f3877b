#pragma once

#include "common/cli/commandline.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace orv::platform {

// What differs between the two programs' start-ups; the rest is startProgram()'s.
struct Startup {
    // The program's window, made and shown, and how to open a file in it.
    struct Window {
        std::unique_ptr<QWidget> widget;
        std::function<void(const QString& file)> open;
    };

    cli::Program program;
    // The installed desktop entry that the window is tied to (its icon).
    QString desktopFileName;
    // Answers a command line that needs no window (the player's --check) with the exit status,
    // or gives nullopt for the window.
    std::function<std::optional<int>(const cli::Outcome& outcome, bool japanese)> withoutWindow;
    // Makes the window and shows it, once the application is set up.
    std::function<Window()> showWindow;
};

// The start of either program: the command line read before the window system is opened (so
// that usage, version and errors need no display), then the application with the start-up
// settings, the window, and the file of the command line opened in it once the event loop
// runs. Returns the exit status.
int startProgram(int argc, char* argv[], const Startup& startup);

} // namespace orv::platform
