#pragma once

#include <QObject>

class QApplication;
class QKeyEvent;
class QWidget;

namespace orv::platform {

// Lets a key bound to a menu action of the focused window win over the focused element:
// QLineEdit and QPlainTextEdit claim Delete, Home, Ctrl+A and others through ShortcutOverride,
// which would keep the menu's shortcut from firing while they have the focus.
class MenuShortcutPriority : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Whether the key is the shortcut of an enabled action in the menu bar of the window.
    static bool isMenuShortcut(const QWidget* window, const QKeyEvent* key);
};

// Installs one MenuShortcutPriority on the application (once).
void installMenuShortcutPriority(QApplication& app);

} // namespace orv::platform
