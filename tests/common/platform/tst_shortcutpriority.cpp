/*
 * Checks that a key bound to a menu action triggers that action even while the focused element has
 * its own use for the key. The priority filter is installed once on the application and serves the
 * tests that follow. Each test builds its own MenuWindow, waits until it is active, then sends
 * keys straight to a widget. A signal spy on the action shows whether the menu took the key, and
 * the element's content shows whether the element did. The last test lifts the filter for a moment
 * to show the opposite outcome.
 */
#include "common/platform/shortcutfilter.h"
#include "tests/common/platform/menuwindow.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace orv::platform;

using shortcuttest::MenuWindow;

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
    MenuWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    // The line edit holds abc, so with the cursor after a, an unfiltered Delete would take b and
    // the content check below would see it.
    w.line->setCursorPosition(1);
    QTextCursor c = w.plain->textCursor();
    c.setPosition(1);
    w.plain->setTextCursor(c);
    QWidget* target = w.element(element);
    target->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QString before = w.content(element);

    QAction* expected = w.action(action);
    QVERIFY(expected);
    QSignalSpy triggered(expected, &QAction::triggered);
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(triggered.count(), 1);
    QCOMPARE(w.content(element), before);
}

void TestShortcutPriority::otherKeysStillReachTheElement() {
    MenuWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setFocus();
    // Position 3 is the end of abc: Backspace leaves ab, and X then makes it abx.
    w.line->setCursorPosition(3);
    // Backspace belongs to a disabled action, so the line edit keeps it.
    QTest::keyClick(w.line, Qt::Key_Backspace);
    QCOMPARE(w.line->text(), QStringLiteral("ab"));
    QTest::keyClick(w.line, Qt::Key_X);
    QCOMPARE(w.line->text(), QStringLiteral("abx"));
    // Shift+End may only change the selection, so the text stays.
    QTest::keyClick(w.line, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(w.line->text(), QStringLiteral("abx"));
}

// The trap the filter exists for: remove it and the line edit swallows Delete.
void TestShortcutPriority::withoutTheFilterTheLineEditKeepsDelete() {
    // Finding it this way relies on the filter being a child of the application object.
    auto* filter = qApp->findChild<MenuShortcutPriority*>();
    QVERIFY(filter);
    qApp->removeEventFilter(filter);
    MenuWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setFocus();
    w.line->setCursorPosition(0);
    QSignalSpy triggered(w.remove, &QAction::triggered);
    QTest::keyClick(w.line, Qt::Key_Delete);
    // The filter goes back before the comparisons, because a failing QCOMPARE returns at once.
    qApp->installEventFilter(filter);
    QCOMPARE(triggered.count(), 0);
    QCOMPARE(w.line->text(), QStringLiteral("bc"));
}

QTEST_MAIN(TestShortcutPriority)
#include "tst_shortcutpriority.moc"
