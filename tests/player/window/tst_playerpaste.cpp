/*
 * Crosses text boxes, kinds of offered data and ways of handing them over into one row each, and
 * checks that the two editable boxes take the text while the two read-only ones keep theirs. Each
 * row builds its own window over a fresh quiz folder, brings the box into view, performs the
 * hand-over and reads the box again. Two further tests carry values of 100,000 characters through
 * loading, pasting and the written report, and count the repaints of a box at rest. The clipboard
 * is shared by the whole process, so it is emptied after each row.
 */
#include "common/codec/cp932.h"
#include "tests/player/window/playerfixture.h"
#include "tests/support/clipboardoffers.h"
#include "tests/support/paintcounter.h"

#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>

using orv::testsupport::Offer;
using orv::testsupport::Way;

namespace {

// This is well above the 32,767 characters a QLineEdit keeps by default, so a box left at that
// limit shows up by its length.
constexpr qsizetype kHuge = 100'000;

using orv::testsupport::PaintCounter;

// Where the caret, a middle click and a drop of the box all mean the end of its text.
QPoint endPoint(QWidget* area) {
    // Four pixels in from the bottom right corner: an area of 200 by 20 gives (196, 16).
    return {area->width() - 4, area->height() - 4};
}

} // namespace

// Paste and drop into every text box of the player, whatever is offered; values longer than
// a widget's default length limit reach the grade report whole.
class TestPlayerPaste : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString file(const QString& name) const { return m_dir->filePath(name); }

    // The number of rows is elements times offers times ways. The row name carries all three, so a
    // single combination can be picked on the command line.
    static void addRows(const QList<const char*>& elements) {
        QTest::addColumn<QString>("element");
        QTest::addColumn<Offer>("offer");
        QTest::addColumn<Way>("way");
        for (const char* element : elements)
            for (Offer offer : orv::testsupport::kOffers)
                for (Way way : orv::testsupport::kWays)
                    QTest::addRow("%s, %s, %s", element, orv::testsupport::name(offer),
                                  orv::testsupport::name(way))
                        << QString::fromUtf8(element) << offer << way;
    }

    // The box shown, with the worked example loaded and, for the answering elements, started.
    static QWidget* showBox(PlayerFixture& f, const QString& element) {
        f.clickFile(QStringLiteral("capitals.orv"));
        if (element == QLatin1String("Text4") || element == QLatin1String("Text5"))
            f.click("Command2");
        auto* box = f.find<QWidget>(element.toUtf8().constData());
        // A hidden box cannot take the focus. The caller gets the pointer either way and has to
        // check it for null and for visibility.
        if (box && box->isVisible())
            box->setFocus();
        return box;
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        writeBytes(file(QStringLiteral("capitals.orv")), kWorkedExample);
    }

    void cleanup() {
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
        // Not every platform has a primary selection, so it is cleared only where there is one.
        if (orv::testsupport::hasSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        m_dir.reset();
    }

    void editableBoxes_data() { addRows({"Text3", "Text5"}); }

    void editableBoxes() {
        QFETCH(QString, element);
        QFETCH(Offer, offer);
        QFETCH(Way, way);
        if (way == Way::MiddleClick && !orv::testsupport::hasSelection())
            QSKIP("no primary selection on this platform");
        PlayerFixture f(m_dir->path());
        auto* box = qobject_cast<QLineEdit*>(showBox(f, element));
        QVERIFY(box && box->isVisible());
        box->setText(QStringLiteral("前"));
        // This drops any selection and puts the caret after the seed character, so a paste appends
        // to it instead of replacing it.
        box->end(false);
        // For Text5 the author's message was already recorded when Start was clicked, so the later
        // count is compared with this one and not with zero.
        const int boxesBefore = int(f.boxes.size());
        orv::testsupport::handOver(offer, way, box, box, endPoint(box), false, kHuge);

        // Text is inserted whole. URLs are pasted as their text, as a stock box does, but a
        // drop of them inserts nothing; nothing else without text is inserted.
        QString inserted = orv::testsupport::offeredText(offer, false, kHuge);
        if (offer == Offer::Urls && way != Way::Drop)
            inserted =
                std::unique_ptr<QMimeData>(orv::testsupport::makeData(offer, false, 0))->text();
        // The expected length is 100,001 for the huge text and 1 when nothing is inserted. Checked
        // first, it fails with two numbers instead of two huge texts.
        QCOMPARE(box->text().size(), 1 + inserted.size());
        QCOMPARE(box->text(), QStringLiteral("前") + inserted);
        QCOMPARE(f.boxes.size(), boxesBefore);
        QCOMPARE(f.ends, 0);
    }

    void readOnlyBoxes_data() { addRows({"Text2", "Text4"}); }

    void readOnlyBoxes() {
        QFETCH(QString, element);
        QFETCH(Offer, offer);
        QFETCH(Way, way);
        if (way == Way::MiddleClick && !orv::testsupport::hasSelection())
            QSKIP("no primary selection on this platform");
        PlayerFixture f(m_dir->path());
        QWidget* box = showBox(f, element);
        QVERIFY(box && box->isVisible());
        auto text = [box] {
            if (auto* line = qobject_cast<QLineEdit*>(box))
                return line->text();
            return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
        };
        const QString before = text();
        // An empty box could not show that a hand-over had cleared it.
        QVERIFY(!before.isEmpty());
        auto* scrollArea = qobject_cast<QAbstractScrollArea*>(box);
        // A scroll area gets its mouse and drop events on the viewport, a line edit on itself.
        QWidget* area = scrollArea ? scrollArea->viewport() : box;
        orv::testsupport::handOver(offer, way, box, area, endPoint(area), true, kHuge);
        QCOMPARE(text(), before);
        QCOMPARE(f.ends, 0);
    }

    // A title, an author and a typed answer of 100,000 characters each reach the report whole.
    void longValuesReachTheReport() {
        const QString title = orv::testsupport::offeredText(Offer::Huge, false, kHuge);
        const QString author = QString(kHuge, QChar(u'著'));
        // The last character differs from the rest, so a cut at the end changes the text as well
        // as its length.
        const QString answer = QString(kHuge - 1, QLatin1Char('a')) + QStringLiteral("答");
        writeBytes(file(QStringLiteral("long.orv")),
                   orv::codec::encode(QStringLiteral("#title:") + title +
                                      QStringLiteral("\r\n#teacher:") + author +
                                      QStringLiteral("\r\n#1q:長い答え;\r\n#1a:") + answer +
                                      QStringLiteral(";\r\n")));
        PlayerFixture f(m_dir->path());
        f.clickFile(QStringLiteral("long.orv"));
        QCOMPARE(f.find<QLineEdit>("Text2")->text().size(), kHuge);
        QCOMPARE(f.find<QLineEdit>("Text3")->text().size(), kHuge);
        f.click("Command2");
        auto* answerBox = f.find<QLineEdit>("Text5");
        answerBox->setFocus();
        auto* data = new QMimeData;
        data->setText(answer);
        // The clipboard takes ownership of data, so it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(data);
        QTest::keyClick(answerBox, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(answerBox->text().size(), kHuge);
        f.click("Command4");
        // The quiz has a single question, so the first answer finishes the test and writes the
        // report.
        QCOMPARE(f.ends, 1);

        const QString report = QStringLiteral("問題ファイルlong.orvの成績\r\nタイトル：") + title +
                               QStringLiteral("　作者名：") + author +
                               QStringLiteral("\r\nNo.1:正解\r\n以上\r\n");
        QCOMPARE(readBytes(file(QStringLiteral("long.orv.txt"))), orv::codec::encode(report));
    }

    // Each one-line box rests with a long value in it and the focus: nothing repaints it while
    // the program is left alone (its caret is shown, not blinking).
    void longValuesRest_data() {
        QTest::addColumn<QString>("element");
        for (const char* element : {"Text2", "Text3", "Text5"})
            QTest::newRow(element) << QString::fromUtf8(element);
    }

    void longValuesRest() {
        QFETCH(QString, element);
        const int flashTime = QApplication::cursorFlashTime();
        // At this setting a blinking caret toggles every 100 ms, about six times during the 600 ms
        // wait below. The value is application-wide, which is why the old one is kept and put back
        // before the closing comparisons.
        QApplication::setCursorFlashTime(200);
        PlayerFixture f(m_dir->path());
        auto* box = qobject_cast<QLineEdit*>(showBox(f, element));
        QVERIFY(box && box->isVisible());
        box->setText(QString(kHuge, QChar(u'長')));
        QTRY_VERIFY(box->hasFocus());
        // Paints still due from setText and the focus change have to be done before the counting
        // starts.
        QCoreApplication::processEvents();
        PaintCounter paints(box);
        QTest::qWait(600);
        QApplication::setCursorFlashTime(flashTime);
        QCOMPARE(paints.count, 0);
        QCOMPARE(box->text().size(), kHuge);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // This needs the application object and has to run before the first window is built, which
    // QTEST_MAIN would leave no place for.
    orv::platform::setupApplication(app);
    TestPlayerPaste test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerpaste.moc"
