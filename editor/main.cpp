#include "common/cli/commandline.h"
#include "common/platform/program.h"
#include "common/textfile/diskpath.h"
#include "editor/version.h"
#include "editor/window/form1.h"
#include "editor/window/sessionend.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    orv::textfile::ignoreFileSizeSignal();
    const orv::cli::Program program = orv::cli::editor(QStringLiteral(KARDO_VERSION_TEXT));
    const bool japanese = orv::cli::prefersJapanese();
    // Every answer but the window needs no display: the command line is read before the window
    // system is opened.
    const orv::cli::Outcome early = orv::cli::parseBeforeDisplay(
        program, orv::cli::rawArguments(argc, argv), japanese, orv::textfile::currentFolder());
    if (early.kind != orv::cli::Outcome::Kind::Start)
        return orv::cli::finish(early);

    QApplication app(argc, argv);
    // QApplication has taken its own options (such as -platform) out of argv; what it leaves is
    // read again, so that the file is the one the window system's own reading leaves. The name
    // is read from the bytes, since a name that is not UTF-8 would not survive arguments().
    const orv::cli::Outcome command = orv::cli::parse(program, orv::cli::rawArguments(argc, argv),
                                                      japanese, orv::textfile::currentFolder());
    if (command.kind != orv::cli::Outcome::Kind::Start)
        return orv::cli::finish(command);

    orv::platform::setupApplication(app);
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvello.Kardo"));
    const bool minimized = orv::platform::takeStartMinimizedRequest();
    orv::editor::window::Form1 window;
    // The end of the session ends the editor as its quit command does.
    orv::editor::window::endOnSignals([&window] { window.endSession(); });
    if (minimized)
        window.showMinimized();
    else
        window.show();
    if (!command.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, &command] { window.openPath(command.file); });
    return app.exec();
}
