#include "common/platform/lineboxes.h"
#include "tests/support/paintcounter.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

using namespace orv::platform;

// One-line boxes take any length and rest after a long paste: a focused box with a long text is
// repainted by nothing (its caret shown, not blinking) until the focus leaves or the text is
// short again. Paints are counted, as each one measures the box's whole text.
class TestLineBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void restsAfterALongPaste_data();
    void restsAfterALongPaste();
};

namespace {

// The blink's period here, so that a few blinks pass quickly.
constexpr int kFlashTime = 200;

using orv::testsupport::PaintCounter;

// The paints of `box` while the program is left alone for three blinks' time.
int paintsWhileIdle(QLineEdit* box) {
    QCoreApplication::processEvents();
    PaintCounter counter(box);
    QTest::qWait(3 * kFlashTime);
    return counter.count;
}

} // namespace

void TestLineBoxes::initTestCase() {
    QApplication::setCursorFlashTime(kFlashTime);
}

void TestLineBoxes::restsAfterALongPaste_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("rests");
    QTest::newRow("a file name") << 12 << false;
    QTest::newRow("as long as a box blinks") << kLongLineBoxText << false;
    QTest::newRow("one more") << kLongLineBoxText + 1 << true;
    QTest::newRow("beyond Qt's own limit") << 40000 << true;
    QTest::newRow("a long paste") << 350000 << true;
}

void TestLineBoxes::restsAfterALongPaste() {
    QFETCH(int, length);
    QFETCH(bool, rests);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit;
    auto* other = new QLineEdit;
    layout->addWidget(box);
    layout->addWidget(other);
    prepareLineBoxes(&window);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());

    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(u'あ' + i % 80);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box->text(), text); // the whole value

    const int idle = paintsWhileIdle(box);
    if (rests)
        QCOMPARE(idle, 0);
    else
        QVERIFY2(idle >= 2, qPrintable(QStringLiteral("%1 paints").arg(idle)));

    // Elsewhere the caret blinks as before.
    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(QApplication::cursorFlashTime(), kFlashTime);
    QVERIFY(paintsWhileIdle(other) >= 2);

    // Back in the long box it rests again, and blinks once the text is short.
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(paintsWhileIdle(box) == 0, rests);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("x"));
    QCOMPARE(box->text(), QStringLiteral("x"));
    QVERIFY(paintsWhileIdle(box) >= 2);
    QCOMPARE(QApplication::cursorFlashTime(), kFlashTime);
}

QTEST_MAIN(TestLineBoxes)
#include "tst_lineboxes.moc"
