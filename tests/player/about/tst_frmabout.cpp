/*
 * Opens the about box through the main window's own menu action and checks its texts, its look,
 * its window properties and how it lives beside the main window. The box has no parent, so the
 * tests find it among the application's top-level widgets by object name and cleanup() deletes
 * what a test leaves open. Each test builds its own PlayerFixture on one shared temporary folder,
 * into which init() writes the quiz file again. The program's own main() sets up the application
 * before the tests run.
 */
#include "tests/player/window/playerfixture.h"

#include "common/platform/geometry.h"
#include "player/about/frmabout.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// A list and not a single pointer, so that a test can tell no box, one box and a second one apart.
// Hidden boxes are listed too, which is how a box that was merely hidden would be noticed.
QList<QWidget*> aboutBoxes() {
    QList<QWidget*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("frmAbout")) {
            boxes << w;
        }
    }
    return boxes;
}

} // namespace

class FrmAboutTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A failed QVERIFY leaves this helper but not the test that called it, so callers still check
    // that a box is there.
    void openAbout(PlayerFixture& f) {
        auto* ver = f.window->findChild<QAction*>(QStringLiteral("ver"));
        QVERIFY(ver);
        ver->trigger();
    }

private slots:
    void init() { writeBytes(m_dir.filePath(QStringLiteral("capitals.orv")), kWorkedExample); }

    // Destroying the main window does not delete a box without a parent; one left over would be
    // counted by the next test.
    void cleanup() {
        qDeleteAll(aboutBoxes());
        QTRY_VERIFY(aboutBoxes().isEmpty());
    }

    void textsComeFromTheBuild() {
        PlayerFixture f(m_dir.path());
        openAbout(f);
        const QList<QWidget*> boxes = aboutBoxes();
        QCOMPARE(boxes.size(), 1);
        QWidget* box = boxes[0];
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowTitle(), QStringLiteral("ORVELLO1.11のﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
                 QStringLiteral("ORVELLO1.11"));
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("ﾊﾞｰｼﾞｮﾝ 1.11.0"));

        // Not owned by the main window, fixed and modeless: a window of its own, neither a
        // dialog nor a tool window, which the window system would tie to the main window.
        QCOMPARE(box->parentWidget(), nullptr);
        QCOMPARE(box->windowType(), Qt::Window);
        QVERIFY(!box->isModal());
        QCOMPARE(box->minimumSize(), box->maximumSize());
        QVERIFY(!(box->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // A twip is 1/1440 inch: at 96 dpi, 15 twips make a pixel, so 5730 by 2775 twips are 382
        // by 185 pixels.
        QCOMPARE(box->width(), orv::platform::twipsToPixelsX(box, 5730));
        QCOMPARE(box->height(), orv::platform::twipsToPixelsY(box, 2775));

        auto* title = box->findChild<QLabel*>(QStringLiteral("lblTitle"));
        // family() gives the name that was asked for, so this holds also where the font is not
        // installed.
        QCOMPARE(title->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(title->font().pointSizeF(), 14.25);
        QCOMPARE(title->font().weight(), QFont::Bold);
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("lblVersion"))->font().pointSizeF(), 11.25);
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Label1"))->font().pointSizeF(), 12.0);
        auto* icon = box->findChild<QLabel*>(QStringLiteral("picIcon"));
        QCOMPARE(icon->pixmap().size(), QSize(32, 32));
        QCOMPARE(icon->pos(), QPoint(orv::platform::twipsToPixelsX(icon, 240),
                                     orv::platform::twipsToPixelsY(icon, 120)));

        // The notice names the project and a year, and no web or mail address.
        const QString notice =
            box->findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        QVERIFY(notice.contains(QStringLiteral("orvello")));
        QVERIFY(notice.contains(QRegularExpression(QStringLiteral("20\\d\\d"))));
        QVERIFY(!notice.contains(QLatin1Char('@')));
        QVERIFY(!notice.contains(QStringLiteral("http")));
        QVERIFY(!notice.contains(QStringLiteral("www")));
    }

    // On X11, as the window manager and a task bar see it: transient for no window (not even
    // the program's group), out of the task bar and the pager.
    void windowSystemSeesAWindowOfItsOwn() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("X11 window properties: the test runs again under Xvfb");
        PlayerFixture f(m_dir.path());
        openAbout(f);
        QWidget* box = aboutBoxes().value(0);
        QVERIFY(box);
        // The window manager looks after _NET_WM_STATE once the window is mapped, so the
        // properties are read after the box is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Asks the X server through xprop, afresh at each call. If xprop is missing or hangs for
        // 10 seconds the text is empty, which fails the checks below, as they look for words that
        // must be present.
        const auto property = [box](const char* name) {
            QProcess xprop;
            xprop.start(
                QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(box->winId()), QString::fromLatin1(name)});
            xprop.waitForFinished(10000);
            return QString::fromUtf8(xprop.readAllStandardOutput());
        };
        QVERIFY2(property("WM_TRANSIENT_FOR").contains(QStringLiteral("not found")),
                 qPrintable(property("WM_TRANSIENT_FOR")));
        const QString state = property("_NET_WM_STATE");
        QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")), qPrintable(state));
        QVERIFY2(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_PAGER")), qPrintable(state));
        // The window manager still gives it only a close box: no minimize or maximize.
        QVERIFY(!(box->windowFlags() & Qt::WindowMinMaxButtonsHint));
    }

    void okHasTheFocusAndEscapeClosesFromAnywhere() {
        PlayerFixture f(m_dir.path());
        openAbout(f);
        QWidget* box = aboutBoxes().value(0);
        QVERIFY(box);
        // focusWidget() is null while no window of the program is active, so the wait must come
        // before it is used.
        QVERIFY(QTest::qWaitForWindowActive(box));
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("cmdOK"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        auto* notice = box->findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        QCOMPARE(QApplication::focusWidget(), notice);
        // Escape is sent to the text box and not to the button, since a widget with the focus gets
        // the key first and could keep it from the window.
        QTest::keyClick(notice, Qt::Key_Escape);
        QTRY_VERIFY(aboutBoxes().isEmpty()); // unloaded, not only hidden
        // The count that a whole test raises to 1 in mainWindowStaysUsable() is still 0: closing
        // the box ends nothing else.
        QCOMPARE(f.ends, 0);
    }

    void okUnloadsAndTheNextLoadsAnew() {
        PlayerFixture f(m_dir.path());
        openAbout(f);
        QTest::mouseClick(aboutBoxes().value(0)->findChild<QWidget*>(QStringLiteral("cmdOK")),
                          Qt::LeftButton);
        QTRY_VERIFY(aboutBoxes().isEmpty());
        // With the first box gone, the action has to build another one and show it.
        openAbout(f);
        QCOMPARE(aboutBoxes().size(), 1);
        QVERIFY(aboutBoxes()[0]->isVisible());
    }

    void oneAtATime() {
        PlayerFixture f(m_dir.path());
        openAbout(f);
        QWidget* first = aboutBoxes().value(0);
        // The main window is made active first, so that the box can become active again below only
        // through the second trigger.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        openAbout(f);
        // Comparing the pointer as well as the count shows that the first box was kept, not
        // replaced.
        QCOMPARE(aboutBoxes(), QList<QWidget*>{first});
        QTRY_VERIFY(first->isActiveWindow());
    }

    // While the box is open the main window takes a whole test.
    void mainWindowStaysUsable() {
        PlayerFixture f(m_dir.path());
        openAbout(f);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        f.window->activateWindow();
        // From here to the second answer the clicks and keys go to the main window, which a modal
        // box would block.
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command2");
        f.answer(QStringLiteral("Paris"));
        f.answer(QStringLiteral("Tokyo"));
        QCOMPARE(f.ends, 1);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("capitals.orv.txt"))));
        QCOMPARE(aboutBoxes().size(), 1);
    }

    // Closing the main window leaves an open box, and the program, running: Qt quits when the
    // last window that counts for quitting has closed, and the box counts.
    void boxOutlivesTheClosedMainWindow() {
        PlayerFixture f(m_dir.path());
        openAbout(f);
        // main() turns quitting off, so the attribute that Qt goes by is checked on both windows
        // instead of a real quit.
        QVERIFY(f.window->testAttribute(Qt::WA_QuitOnClose));
        QVERIFY(f.window->close());
        QWidget* box = aboutBoxes().value(0);
        QVERIFY(box && box->isVisible());
        QVERIFY(box->testAttribute(Qt::WA_QuitOnClose));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    orv::platform::setupApplication(app);
    // Tests close windows again and again; without this, closing the last one would ask the
    // application to quit in the middle of the run.
    app.setQuitOnLastWindowClosed(false);
    FrmAboutTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmabout.moc"
