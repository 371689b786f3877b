#include "platform/program.h"
#include "window/form1.h"
#include "window/sessionend.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orv::ui::setupApplication(app);
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvello.Kardo"));
    const bool minimized = orv::ui::takeStartMinimizedRequest();
    kardo::Form1 window;
    // The end of the session ends the editor as its quit command does.
    kardo::endOnSignals([] { orv::ui::endProgram(); });
    if (minimized)
        window.showMinimized();
    else
        window.show();
    return app.exec();
}
