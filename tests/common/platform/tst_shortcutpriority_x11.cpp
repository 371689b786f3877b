// Runs under tests/tools/with-x.sh: real key presses (xdotool, through the X server's input
// path) reach the focused element of an active window, as a user's do.
#include "common/platform/shortcutfilter.h"
#include "tests/common/platform/menuwindow.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

using namespace orv::platform;
using shortcuttest::MenuWindow;

namespace {

// Waits for xdotool to end and gives true only for exit code 0; a missing tool gives a negative
// code and so fails the caller's QVERIFY. The event loop is blocked meanwhile, so the key may
// still be unhandled when this returns, and callers poll for its effect.
bool pressKey(const QString& key) {
    return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), key}) == 0;
}

} // namespace

class TestShortcutPriorityX11 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void realKeysReachTheMenuAction_data();
    void realKeysReachTheMenuAction();
    void realTypingStillReachesTheElement();
};

void TestShortcutPriorityX11::initTestCase() {
    // The keys come through the X server, so a window of another platform plugin such as offscreen
    // would not get them. A failure here makes QtTest skip the test functions.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "run through tests/tools/with-x.sh");
    installMenuShortcutPriority(*qApp);
}

void TestShortcutPriorityX11::realKeysReachTheMenuAction_data() {
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("action");
    const char* names[] = {"line edit", "plain text", "list"};
    for (int e = 0; e < 3; ++e) {
        // xdotool reads the key column as X key names, with modifiers joined by a plus sign as in
        // ctrl+a.
        QTest::addRow("%s: Delete", names[e]) << e << "Delete"
                                              << "remove";
        QTest::addRow("%s: F5", names[e]) << e << "F5"
                                          << "clear";
        QTest::addRow("%s: Ctrl+A", names[e]) << e << "ctrl+a"
                                              << "selectAll";
        QTest::addRow("%s: Home", names[e]) << e << "Home"
                                            << "home";
    }
}

void TestShortcutPriorityX11::realKeysReachTheMenuAction() {
    QFETCH(int, element);
    QFETCH(QString, key);
    QFETCH(QString, action);
    MenuWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setCursorPosition(1);
    QWidget* target = w.element(element);
    target->setFocus();
    // The key goes to whatever has focus, not to a named widget, so focus has to be settled before
    // the press.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    const QString before = w.content(element);
    QSignalSpy triggered(w.action(action), &QAction::triggered);
    QVERIFY(pressKey(key));
    QTRY_COMPARE(triggered.count(), 1);
    QCOMPARE(w.content(element), before);
}

// Keys that no menu action holds are typed as usual, so the rows above are not passing because
// keys never arrive.
void TestShortcutPriorityX11::realTypingStillReachesTheElement() {
    MenuWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.main));
    w.line->setFocus();
    w.line->setCursorPosition(3);
    QTRY_COMPARE(QApplication::focusWidget(), w.line);
    QVERIFY(pressKey(QStringLiteral("x")));
    // Waiting for abcx before the next press makes sure BackSpace has the x to remove, which
    // brings the text back to abc.
    QTRY_COMPARE(w.line->text(), QStringLiteral("abcx"));
    QVERIFY(pressKey(QStringLiteral("BackSpace"))); // its action is disabled
    QTRY_COMPARE(w.line->text(), QStringLiteral("abc"));
}

QTEST_MAIN(TestShortcutPriorityX11)
#include "tst_shortcutpriority_x11.moc"
