/*
 * Makes changes to the window visible while a command keeps the event loop from running. Requests
 * to an X server wait in the client's buffer until they are flushed, so the cursor guard flushes
 * after it sets the wait cursor and again after it removes it.
 */
#include "editor/window/windowsystem.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

#ifdef ORV_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace orv::editor::window {

void flushWindowSystem() {
#ifdef ORV_HAVE_XCB
    // Other platforms (offscreen among them) may offer the interface without a connection.
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection())
        xcb_flush(x11->connection());
#endif
}

BusyCursor::BusyCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    flushWindowSystem();
}

// Qt stacks override cursors, so nested guards work as long as each one removes only its own.
BusyCursor::~BusyCursor() {
    QApplication::restoreOverrideCursor();
    flushWindowSystem();
}

} // namespace orv::editor::window
