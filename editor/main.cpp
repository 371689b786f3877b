#include "common/platform/program.h"
#include "common/platform/startup.h"
#include "editor/version.h"
#include "editor/window/form1.h"
#include "editor/window/sessionend.h"

#include <QTimer>

int main(int argc, char* argv[]) {
    orv::platform::Startup startup;
    startup.program = orv::cli::editor(QStringLiteral(KARDO_VERSION_TEXT));
    startup.desktopFileName = QStringLiteral("org.orvello.Kardo");
    startup.showWindow = [] {
        const bool minimized = orv::platform::takeStartMinimizedRequest();
        auto window = std::make_unique<orv::editor::window::Form1>();
        auto* form = window.get();
        // The end of the session ends the editor as its quit command does.
        orv::editor::window::endOnSignals([form] { form->endSession(); });
        if (minimized)
            window->showMinimized();
        else
            window->show();
        // Once the window shows: where the text of an editor that did not end normally is.
        QTimer::singleShot(0, form, [form] { form->tellWhereLeftTextsAre(); });
        return orv::platform::Startup::Window{
            std::move(window), [form](const QString& file) { form->openPath(file); }};
    };
    return orv::platform::startProgram(argc, argv, startup);
}
