#include "common/cli/commandline.h"
#include "common/platform/program.h"
#include "common/platform/scaledbold.h"
#include "common/textfile/diskpath.h"
#include "player/about/version.h"
#include "player/check/checkcommand.h"
#include "player/window/form1.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    orv::textfile::ignoreFileSizeSignal();
    const orv::cli::Program program =
        orv::cli::player(QStringLiteral("%1.%2.%3")
                             .arg(orv::player::about::build::kVersionMajor)
                             .arg(orv::player::about::build::kVersionMinor)
                             .arg(orv::player::about::build::kVersionRevision));
    const bool japanese = orv::cli::prefersJapanese();
    // Every answer but the window needs no display: the command line is read before the window
    // system is opened.
    const orv::cli::Outcome early = orv::cli::parseBeforeDisplay(
        program, orv::cli::rawArguments(argc, argv), japanese, orv::textfile::currentFolder());
    if (early.kind == orv::cli::Outcome::Kind::Check)
        return orv::player::check::finish(
            orv::player::check::runCheck(early.checked, orv::textfile::currentFolder(), japanese));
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
    // The smallest bold texts: the author's box and the About box's title.
    orv::platform::keepBoldWhenScaled(14.25);
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvello.Orvello"));
    orv::player::window::Form1 window;
    window.show();
    if (!command.file.isEmpty())
        QTimer::singleShot(0, &window, [&window, &command] { window.openPath(command.file); });
    return app.exec();
}
