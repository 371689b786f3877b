/*
 * Checks how a program is set up, ended and started minimized. The tests share one QApplication,
 * so translators, font substitutes and hooks outlast the test that set them, and the hook test
 * clears its own before it ends. The tests of ending call endProgram inside a running loop, inside
 * a modal box's nested loop and before any loop runs; a guarded run of the event loop shows
 * whether it stops.
 */
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "common/platform/shortcutfilter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QFontInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <functional>

using namespace orv::platform;

namespace {

// Runs the application's event loop until something stops it; a guard stops it after a minute
// so that a broken endProgram fails the test instead of hanging it. Returns whether the guard
// fired. (After QCoreApplication::exit() a nested QEventLoop would return at once; exec()
// starts afresh, as a program's main() does.)
bool runLoopUntilStopped(const std::function<void()>& whileRunning = {}) {
    // Stays false when the loop was stopped by something other than the guard, which is what the
    // callers check for.
    bool guardFired = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        guardFired = true;
        QCoreApplication::exit(1);
    });
    guard.start(60000);
    // A zero timer can't fire before exec() has started, so the function runs inside the loop.
    if (whileRunning)
        QTimer::singleShot(0, whileRunning);
    QCoreApplication::exec();
    return guardFired;
}

// A window whose close event says no, and one that takes another window with it.
class Stubborn : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

// Deletes another window during its own close event, so endProgram has to cope with a window that
// vanishes while it closes them.
class Owner : public QWidget {
public:
    QWidget* other = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override {
        delete other;
        // Cleared so that a second close event deletes nothing.
        other = nullptr;
        event->accept();
    }
};

} // namespace

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    void setupGivesJapaneseQtTextsAndFontSubstitutes();
    void setupInstallsItsPartsOnce();
    void endProgramHookRunsInstead();
    void endProgramClosesEveryWindowAndStopsTheLoop();
    void endProgramFromWithinAModalBox();
    void endProgramBeforeTheLoopRunsStopsItWhenItStarts();
    void startMinimizedRequestIsTakenOnce_data();
    void startMinimizedRequestIsTakenOnce();
    void startFailuresComeBackAsValues_data();
    void startFailuresComeBackAsValues();
};

void TestProgram::setupGivesJapaneseQtTextsAndFontSubstitutes() {
    setupApplication(*qApp);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
    // Qt keeps substitutes in lower case.
    QCOMPARE(QFont::substitutes(QStringLiteral("ＭＳ ゴシック")),
             (QStringList{"ipagothic", "noto sans mono cjk jp"}));
    QCOMPARE(QFont::substitutes(QStringLiteral("ＭＳ Ｐゴシック")),
             (QStringList{"ipapgothic", "noto sans cjk jp"}));
    // The Japanese texts come from translations alone; the default locale is still the system's.
    QCOMPARE(QLocale().name(), QLocale::system().name());
    // The font the windows ask for is drawn with its stand-in.
    QFont gothic(QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(QFontInfo(gothic).family(), QStringLiteral("IPAPGothic"));
    QFont mono(QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(QFontInfo(mono).family(), QStringLiteral("IPAGothic"));
}

void TestProgram::setupInstallsItsPartsOnce() {
    setupApplication(*qApp);
    setupApplication(*qApp);
    // What setup installs are direct children of the application, so counting those shows whether
    // a second call added another.
    QCOMPARE(
        qApp->findChildren<MenuShortcutPriority*>(QString(), Qt::FindDirectChildrenOnly).size(),
        qsizetype(1));
    QCOMPARE(qApp->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly).size(),
             qsizetype(1));
}

void TestProgram::endProgramHookRunsInstead() {
    int calls = 0;
    setEndProgramHook([&] { ++calls; });
    QWidget window;
    window.show();
    endProgram();
    // The hook is removed at once, since the tests below need endProgram to do its real work.
    setEndProgramHook({});
    QCOMPARE(calls, 1);
    QVERIFY(window.isVisible());
}

void TestProgram::endProgramClosesEveryWindowAndStopsTheLoop() {
    QMainWindow main;
    main.show();
    QDialog about; // modeless and not owned, like the About box
    about.show();
    Stubborn stubborn;
    stubborn.show();
    Owner owner;
    owner.other = new QWidget;
    owner.other->show();
    owner.show();
    // A QPointer turns null when its object is deleted, so it can be checked after Owner has
    // deleted the window.
    QPointer<QWidget> other = owner.other;
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const bool guardFired = runLoopUntilStopped([] { endProgram(); });
    QVERIFY(!guardFired);
    QVERIFY(!main.isVisible());
    QVERIFY(!about.isVisible());
    // Its close event refuses, so a plain close() would have left this window on the screen.
    QVERIFY(!stubborn.isVisible());
    QVERIFY(!owner.isVisible());
    QVERIFY(!other);
}

void TestProgram::endProgramFromWithinAModalBox() {
    QMainWindow main;
    main.show();
    bool returned = false;
    const bool guardFired = runLoopUntilStopped([&] {
        // Queued before MsgBox opens, so it runs in the box's nested loop. From there endProgram
        // has to end that loop as well as the outer one.
        QTimer::singleShot(0, [] {
            QTRY_VERIFY(QApplication::activeModalWidget());
            endProgram();
        });
        MsgBox(&main, QStringLiteral("テストが終了しました。"), QStringLiteral("終了"), 0);
        returned = true;
    });
    QVERIFY(!guardFired);
    // The box must give control back to the code that opened it, not merely vanish.
    QVERIFY(returned);
    QVERIFY(!main.isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

void TestProgram::endProgramBeforeTheLoopRunsStopsItWhenItStarts() {
    QWidget window;
    window.show();
    // Qt's own exit() has no effect while no loop runs, so the request has to be kept until exec()
    // starts.
    endProgram();
    QVERIFY(!window.isVisible());
    // Events processed before the loop starts do not lose the request.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Nothing is passed to run inside the loop, so it is the earlier request that must stop it
    // before the guard does.
    QVERIFY(!runLoopUntilStopped());
}

void TestProgram::startMinimizedRequestIsTakenOnce_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("requested");
    QTest::newRow("asked") << QByteArray("1") << true;
    QTest::newRow("other value") << QByteArray("yes") << false;
    // A null array stands for a variable that isn't set at all, and the test removes it rather
    // than setting it empty.
    QTest::newRow("not set") << QByteArray() << false;
}

void TestProgram::startMinimizedRequestIsTakenOnce() {
    QFETCH(QByteArray, value);
    QFETCH(bool, requested);
    if (value.isNull())
        qunsetenv("ORV_START_MINIMIZED");
    else
        qputenv("ORV_START_MINIMIZED", value);
    QCOMPARE(takeStartMinimizedRequest(), requested);
    // The variable goes whatever its value was, so "yes" is removed too although it asks for
    // nothing. Programs started later would otherwise inherit it.
    QVERIFY(!qEnvironmentVariableIsSet("ORV_START_MINIMIZED"));
    QCOMPARE(takeStartMinimizedRequest(), false);
}

void TestProgram::startFailuresComeBackAsValues_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    // No file of this name is made in the temporary folder.
    QTest::newRow("missing") << "kardo"
                             << "ファイルが見つかりません。";
    QTest::newRow("not executable") << "plain"
                                    << "実行できるファイルではありません。";
    QTest::newRow("a folder") << "folder"
                              << "実行できるファイルではありません。";
}

void TestProgram::startFailuresComeBackAsValues() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    {
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        // The content is a script's first line, but the file gets no execute permission, and that
        // is what counts.
        plain.write("#!/bin/sh\n");
    }
    // On Unix a folder normally carries execute permission, so looking at permissions alone would
    // not turn it away.
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    const QString path = dir.filePath(name);
    const orv::core::Status s = startProgramMinimized(path);
    QVERIFY(!s.ok());
    QCOMPARE(s.failure().path, path);
    QCOMPARE(s.failure().reason, reason);
    QCOMPARE(s.failure().what, QStringLiteral("プログラムを起動できません。"));
    // The caller's own environment is untouched.
    QVERIFY(!qEnvironmentVariableIsSet("ORV_START_MINIMIZED"));
}

QTEST_MAIN(TestProgram)
#include "tst_program.moc"
