#include "editor/window/answering.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <future>

using orv::editor::window::runAnswering;

// Work on a thread while the window answers: its timers run, input and a close wait.
class TestAnswering : public QObject {
    Q_OBJECT
private slots:
    void windowAnswersButTakesNoInput_data() {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("the work succeeds") << true;
        QTest::newRow("the work fails") << false;
    }
    void windowAnswersButTakesNoInput() {
        QFETCH(bool, succeeds);
        QLineEdit window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setFocus();

        std::promise<void> release;
        std::future<void> released = release.get_future();
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            // The window's own timers run while the work goes on; input given meanwhile, and a
            // close, are held back. The work ends only after that was tried.
            if (++ticks == 3) {
                QTest::keyClicks(&window, "abc");
                window.close();
                release.set_value();
            }
        });
        ticker.start(5);
        const orv::core::Status status = runAnswering(&window, [&]() -> orv::core::Status {
            released.wait();
            if (succeeds)
                return orv::core::success();
            return orv::core::Failure{QStringLiteral("書けません"), QString(), QString()};
        });
        ticker.stop();
        QVERIFY(ticks >= 3);
        QCOMPARE(status.ok(), succeeds);
        QCOMPARE(window.text(), QString());
        QVERIFY(window.isVisible());
        // The close asked for meanwhile is done afterwards; input is taken again.
        QTRY_VERIFY(!window.isVisible());
        QTest::keyClicks(&window, "d");
        QCOMPARE(window.text(), QStringLiteral("d"));
    }
};

QTEST_MAIN(TestAnswering)
#include "tst_answering.moc"
