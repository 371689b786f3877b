#include "common/platform/shortcutfilter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace orv::platform {

namespace {

bool boundInActions(const QList<QAction*>& actions, const QKeySequence& key, int depth) {
    for (const QAction* action : actions) {
        if (!action->isEnabled())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts())
            if (shortcut == key)
                return true;
        // Sub-menus; the depth guards against a menu that contains itself.
        if (auto* menu = action->menu();
            menu && depth < 8 && boundInActions(menu->actions(), key, depth + 1))
            return true;
    }
    return false;
}

} // namespace

bool MenuShortcutPriority::isMenuShortcut(const QWidget* window, const QKeyEvent* key) {
    if (!window || key->key() == 0 || key->key() == Qt::Key_unknown)
        return false;
    const QKeySequence sequence(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    // A main window's menu bar is at hand; any other window's is looked for among all its
    // objects, which costs a typed key more than the rest of its handling.
    if (const auto* main = qobject_cast<const QMainWindow*>(window)) {
        if (const auto* bar = qobject_cast<const QMenuBar*>(main->menuWidget()))
            return boundInActions(bar->actions(), sequence, 0);
    }
    const auto bars = window->findChildren<QMenuBar*>();
    for (const QMenuBar* bar : bars)
        if (bar->window() == window && boundInActions(bar->actions(), sequence, 0))
            return true;
    return false;
}

bool MenuShortcutPriority::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
        return false;
    const auto* widget = static_cast<QWidget*>(watched);
    if (!isMenuShortcut(widget->window(), static_cast<QKeyEvent*>(event)))
        return false;
    // An ignored override lets the shortcut map deliver the key to the menu action; swallowing
    // the event keeps the focused element from claiming it.
    event->ignore();
    return true;
}

void installMenuShortcutPriority(QApplication& app) {
    if (app.findChild<MenuShortcutPriority*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app.installEventFilter(new MenuShortcutPriority(&app));
}

} // namespace orv::platform
