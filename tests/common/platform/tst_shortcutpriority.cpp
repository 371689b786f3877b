#include "platform/shortcutfilter.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace orv::ui;

namespace {

// A window like the editor's: a menu bar with shortcuts that the text elements also claim.
struct Window {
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

    Window() {
        QMenu* file = main.menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
        open = file->addAction(QStringLiteral("ファイルを開く(&O)"));
        open->setShortcut(Qt::Key_F2);
        remove = file->addAction(QStringLiteral("新規作成(&N)"));
        remove->setShortcut(Qt::Key_Delete);
        QMenu* sub = file->addMenu(QStringLiteral("その他"));
        selectAll = sub->addAction(QStringLiteral("全部"));
        selectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
        home = sub->addAction(QStringLiteral("先頭"));
        home->setShortcut(Qt::Key_Home);
        QMenu* view = main.menuBar()->addMenu(QStringLiteral("編集(&D)"));
        clear = view->addAction(QStringLiteral("すべて消す"));
        clear->setShortcut(Qt::Key_F5);
        disabled = view->addAction(QStringLiteral("使えない"));
        disabled->setShortcut(Qt::Key_Backspace);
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
        main.activateWindow();
    }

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
            return line->text() + QString::number(line->cursorPosition());
        case 1:
            return plain->toPlainText() + QString::number(plain->textCursor().position());
        default:
            return QString::number(list->count());
        }
    }
};

} // namespace

class TestShortcutPriority : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installMenuShortcutPriority(*qApp); }
    void menuShortcutWinsOverTheFocusedElement_data();
    void menuShortcutWinsOverTheFocusedElement();
    void otherKeysStillReachTheElement();
    void withoutTheFilterTheLineEditKeepsDelete();
};

void TestShortcutPriority::menuShortcutWinsOverTheFocusedElement_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("action");
    const char* names[] = {"line edit", "plain text", "list"};
    for (int e = 0; e < 3; ++e) {
        QTest::addRow("%s: Delete", names[e]) << e << int(Qt::Key_Delete) << 0 << "remove";
        QTest::addRow("%s: F2", names[e]) << e << int(Qt::Key_F2) << 0 << "open";
        QTest::addRow("%s: F5", names[e]) << e << int(Qt::Key_F5) << 0 << "clear";
        QTest::addRow("%s: Ctrl+A (sub-menu)", names[e])
            << e << int(Qt::Key_A) << int(Qt::ControlModifier) << "selectAll";
        QTest::addRow("%s: Home (sub-menu)", names[e]) << e << int(Qt::Key_Home) << 0 << "home";
    }
}

void TestShortcutPriority::menuShortcutWinsOverTheFocusedElement() {
    QFETCH(int, element);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, action);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setCursorPosition(1);
    QTextCursor c = w.plain->textCursor();
    c.setPosition(1);
    w.plain->setTextCursor(c);
    QWidget* target = w.element(element);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QString before = w.content(element);

    QAction* expected = nullptr;
    QAction* actions[] = {w.remove, w.open, w.clear, w.selectAll, w.home};
    const char* names[] = {"remove", "open", "clear", "selectAll", "home"};
    for (int i = 0; i < 5; ++i)
        if (action == QLatin1String(names[i]))
            expected = actions[i];
    QVERIFY(expected);
    QSignalSpy triggered(expected, &QAction::triggered);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(w.content(element), before);
}

void TestShortcutPriority::otherKeysStillReachTheElement() {
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setFocus();
    w.line->setCursorPosition(3);
    // Backspace belongs to a disabled action, so the line edit keeps it.
    QTest::keyClick(w.line, Qt::Key_Backspace);
    QCOMPARE(w.line->text(), QStringLiteral("ab"));
    QTest::keyClick(w.line, Qt::Key_X);
    QCOMPARE(w.line->text(), QStringLiteral("abx"));
    QTest::keyClick(w.line, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(w.line->text(), QStringLiteral("abx"));
}

// The trap the filter exists for: remove it and the line edit swallows Delete.
void TestShortcutPriority::withoutTheFilterTheLineEditKeepsDelete() {
    auto* filter = qApp->findChild<MenuShortcutPriority*>();
    QVERIFY(filter);
    qApp->removeEventFilter(filter);
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setFocus();
    w.line->setCursorPosition(0);
    QSignalSpy triggered(w.remove, &QAction::triggered);
    QTest::keyClick(w.line, Qt::Key_Delete);
    qApp->installEventFilter(filter);
    QCOMPARE(triggered.count(), 0);
    QCOMPARE(w.line->text(), QStringLiteral("bc"));
}

QTEST_MAIN(TestShortcutPriority)
#include "tst_shortcutpriority.moc"
