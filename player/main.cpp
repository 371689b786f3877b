/*
 * Fills a Startup and hands it to startProgram, whose result becomes the exit code. One callback
 * handles a check outcome without a window and returns its exit code, or nullopt for any other
 * outcome. The other shows the main form and returns it with a function that opens a file in it.
 */
#include "common/platform/scaledbold.h"
#include "common/platform/startup.h"
#include "common/textfile/diskpath.h"
#include "player/about/version.h"
#include "player/check/checkcommand.h"
#include "player/window/form1.h"

int main(int argc, char* argv[]) {
    orv::platform::Startup startup;
    startup.program = orv::cli::player(QStringLiteral("%1.%2.%3")
                                           .arg(orv::player::about::build::kVersionMajor)
                                           .arg(orv::player::about::build::kVersionMinor)
                                           .arg(orv::player::about::build::kVersionRevision));
    startup.desktopFileName = QStringLiteral("org.orvello.Orvello");
    startup.withoutWindow = [](const orv::cli::Outcome& outcome,
                               bool japanese) -> std::optional<int> {
        if (outcome.kind != orv::cli::Outcome::Kind::Check)
            return std::nullopt;
        return orv::player::check::finish(orv::player::check::runCheck(
            outcome.checked, orv::textfile::currentFolder(), japanese));
    };
    startup.showWindow = [] {
        // The smallest bold texts: the author's box and the About box's title.
        orv::platform::keepBoldWhenScaled(14.25);
        auto window = std::make_unique<orv::player::window::Form1>();
        window->show();
        // Taken before the move below, which leaves window null; the pointer is good only while
        // the new owner keeps the form alive.
        auto* form = window.get();
        return orv::platform::Startup::Window{
            std::move(window), [form](const QString& file) { form->openPath(file); }};
    };
    return orv::platform::startProgram(argc, argv, startup);
}
