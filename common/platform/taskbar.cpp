/*
 * Marks a window, before it is shown, with two X11 state atoms that ask the window manager to
 * leave it out of its lists, sent over Qt's own xcb connection; without xcb it does nothing.
 */
#include "common/platform/taskbar.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef ORV_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace orv::platform {

#ifdef ORV_HAVE_XCB
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // The caller owns an xcb reply and frees it; free() accepts the null of a failed request,
    // which gives XCB_ATOM_NONE.
    std::free(reply);
    return found;
}

} // namespace
#endif

void keepOutOfTaskBar(QWidget* window) {
#ifdef ORV_HAVE_XCB
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    // Set on the window before it is mapped; Qt adds its own states to these when it maps it.
    const xcb_atom_t states[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // winId() creates the native window if there is none yet. Appending keeps states already in
    // the property; 32 is the bits per atom, 2 their number.
    xcb_change_property(c, XCB_PROP_MODE_APPEND, static_cast<xcb_window_t>(window->winId()),
                        atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(c);
#else
    Q_UNUSED(window);
#endif
}

} // namespace orv::platform
