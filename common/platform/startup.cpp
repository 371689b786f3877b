#include "common/platform/startup.h"

#include "common/platform/program.h"
#include "common/textfile/diskpath.h"

#include <QApplication>
#include <QTimer>

namespace orv::platform {

int startProgram(int argc, char* argv[], const Startup& startup) {
    textfile::ignoreFileSizeSignal();
    const bool japanese = cli::prefersJapanese();
    // Every answer but the window needs no display: the command line is read before the window
    // system is opened.
    const cli::Outcome early = cli::parseBeforeDisplay(
        startup.program, cli::rawArguments(argc, argv), japanese, textfile::currentFolder());
    if (startup.withoutWindow) {
        if (const std::optional<int> status = startup.withoutWindow(early, japanese))
            return *status;
    }
    if (early.kind != cli::Outcome::Kind::Start)
        return cli::finish(early);

    QApplication app(argc, argv);
    // QApplication has taken its own options (such as -platform) out of argv; what it leaves is
    // read again, so that the file is the one the window system's own reading leaves. The name
    // is read from the bytes, since a name that is not UTF-8 would not survive arguments().
    const cli::Outcome command = cli::parse(startup.program, cli::rawArguments(argc, argv),
                                            japanese, textfile::currentFolder());
    if (command.kind != cli::Outcome::Kind::Start)
        return cli::finish(command);

    setupApplication(app);
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(startup.desktopFileName);
    const Startup::Window window = startup.showWindow();
    if (!command.file.isEmpty())
        QTimer::singleShot(0, window.widget.get(),
                           [&window, &command] { window.open(command.file); });
    return app.exec();
}

} // namespace orv::platform
