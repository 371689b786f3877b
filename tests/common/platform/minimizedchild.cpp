// A tiny program for the start-minimized test: it opens one window the way both programs do at
// start (minimized when asked) and writes what it saw into child-report.txt in its current
// folder. It ends by itself after a minute, so that it never outlives a test run.
#include "common/platform/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orv::platform::setupApplication(app);
    const bool minimized = orv::platform::takeStartMinimizedRequest();

    QWidget window;
    window.setWindowTitle(QStringLiteral("orv-minimized-child"));
    window.resize(240, 120);
    if (minimized)
        window.showMinimized();
    else
        window.show();

    QFile report(QDir::current().filePath(QStringLiteral("child-report.txt.part")));
    if (report.open(QIODevice::WriteOnly)) {
        report.write("minimized=" + QByteArray(minimized ? "1" : "0") + '\n');
        report.write("still-set=" +
                     QByteArray(qEnvironmentVariableIsSet("ORV_START_MINIMIZED") ? "1" : "0") +
                     '\n');
        report.write("pid=" + QByteArray::number(QCoreApplication::applicationPid()) + '\n');
        report.write("cwd=" + QDir::currentPath().toUtf8() + '\n');
        report.close();
        report.rename(QDir::current().filePath(QStringLiteral("child-report.txt")));
    }
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    return app.exec();
}
