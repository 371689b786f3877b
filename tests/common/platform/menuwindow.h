/*
 * Builds and shows a main window whose menu shortcuts use keys that the text elements and the list
 * in its central column handle themselves. Constructing the struct is enough to have the window on
 * screen. A test then picks an element by index, looks up an action by its object name, and reads
 * the state of the element with the same index before and after a key. The pointers stay valid as
 * long as the struct, since the window owns the menus and elements.
 */
#pragma once

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Shared by the shortcut tests on the offscreen platform and on a real X server.
namespace shortcuttest {

// A window like the editor's: a menu bar with shortcuts that the text elements also claim.
struct MenuWindow {
    QMainWindow main;
    QAction* remove;
    QAction* selectAll;
    QAction* open;
    QAction* clear;
    QAction* home;
    QAction* disabled;
    QLineEdit* line;
    QPlainTextEdit* plain;
    QListWidget* list;

    MenuWindow() {
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        open = file->addAction(QStringLiteral("ファイルを開く(&O)"));
        open->setObjectName(QStringLiteral("open"));
        open->setShortcut(Qt::Key_F2);
        remove = file->addAction(QStringLiteral("新規作成(&N)"));
        remove->setObjectName(QStringLiteral("remove"));
        remove->setShortcut(Qt::Key_Delete);
        // These two actions sit one level deeper than the others, so finding them takes a search
        // through nested menus.
        QMenu* sub = file->addMenu(QStringLiteral("その他"));
        selectAll = sub->addAction(QStringLiteral("全部"));
        selectAll->setObjectName(QStringLiteral("selectAll"));
        selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        home = sub->addAction(QStringLiteral("先頭"));
        home->setObjectName(QStringLiteral("home"));
        home->setShortcut(Qt::Key_Home);
        QMenu* view = main.menuBar()->addMenu(QStringLiteral("編集(&D)"));
        clear = view->addAction(QStringLiteral("すべて消す"));
        clear->setObjectName(QStringLiteral("clear"));
        clear->setShortcut(Qt::Key_F5);
        disabled = view->addAction(QStringLiteral("使えない"));
        disabled->setObjectName(QStringLiteral("disabled"));
        disabled->setShortcut(Qt::Key_Backspace);
        // Qt does not trigger a disabled action by its shortcut, so Backspace stays bound here to
        // an action that cannot fire.
        disabled->setEnabled(false);

        auto* central = new QWidget(&main);
        auto* layout = new QVBoxLayout(central);
        line = new QLineEdit(QStringLiteral("abc"), central);
        plain = new QPlainTextEdit(QStringLiteral("abc"), central);
        list = new QListWidget(central);
        list->addItems({QStringLiteral("a"), QStringLiteral("b")});
        layout->addWidget(line);
        layout->addWidget(plain);
        layout->addWidget(list);
        main.setCentralWidget(central);
        main.show();
        // Shortcuts with Qt's default window context work only while their window is active.
        main.activateWindow();
    }

    // Searches the whole object tree and matches the object name, not the menu text; an unknown
    // name gives null.
    QAction* action(const QString& name) const { return main.findChild<QAction*>(name); }

    // An index other than 0 or 1 gives the list, as in content().
    QWidget* element(int index) const {
        switch (index) {
        case 0:
            return line;
        case 1:
            return plain;
        default:
            return list;
        }
    }
    QString content(int index) const {
        switch (index) {
        case 0:
            // The cursor position is appended so that a key that only moves the cursor shows too:
            // "abc" with the cursor at the end gives "abc3", at the start "abc0".
            return line->text() + QString::number(line->cursorPosition());
        case 1:
            return plain->toPlainText() + QString::number(plain->textCursor().position());
        default:
            return QString::number(list->count());
        }
    }
};

} // namespace shortcuttest
