#include "platform/program.h"
#include "window/form1.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    orv::ui::setupApplication(app);
    // Ties the window to the installed desktop entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.orvello.Orvello"));
    orv::player::Form1 window;
    window.show();
    return app.exec();
}
