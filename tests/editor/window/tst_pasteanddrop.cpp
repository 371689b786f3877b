#include "common/codec/cp932.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "editor/window/form1.h"
#include "tests/support/clipboardoffers.h"
#include "tests/support/testfiles.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using orv::editor::window::Form1;
using orv::testsupport::Offer;
using orv::testsupport::Way;

namespace {

// Long enough to pass every length limit of a widget; the document box takes more.
constexpr qsizetype kHugeLine = 100'000;
constexpr qsizetype kHugeDocument = 1'000'000;

QString withCrLf(QString text) {
    return text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// Japanese text as an input method gives it.
void commit(QWidget* box, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

} // namespace

// Paste and drop into every text box of the editor window, whatever the clipboard, the primary
// selection or a drag offers: text is inserted where there is text, otherwise nothing happens.
class TestPasteAndDrop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documentBox_data();
    void documentBox();
    void lineBoxes_data();
    void lineBoxes();

private:
    static QString stockResult(const QString& before, Offer offer, Way way);
    void addRows(const QList<const char*>& elements);
    void openWindow();
    QWidget* child(const char* name) const {
        QWidget* found = m_window->findChild<QWidget*>(QString::fromUtf8(name));
        if (!found)
            qFatal("no element %s", name);
        return found;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_window;
    QList<orv::platform::MessageBoxCall> m_boxes;
    QString m_startFolder;
};

void TestPasteAndDrop::initTestCase() {
    orv::platform::setupApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    orv::platform::setMessageBoxHook(
        [this](const orv::platform::MessageBoxCall& call) { m_boxes << call; });
    orv::platform::setEndProgramHook([] { QFAIL("the editor ended"); });
    m_startFolder = QDir::currentPath();
}

void TestPasteAndDrop::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_boxes.clear();
}

void TestPasteAndDrop::cleanup() {
    m_window.reset();
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    if (orv::testsupport::hasSelection())
        QGuiApplication::clipboard()->clear(QClipboard::Selection);
    QDir::setCurrent(m_startFolder);
    m_dir.reset();
}

void TestPasteAndDrop::openWindow() {
    m_window = std::make_unique<Form1>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestPasteAndDrop::addRows(const QList<const char*>& elements) {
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

void TestPasteAndDrop::documentBox_data() {
    addRows({"T"});
}

// What a stock plain text box makes of the same offer, handed over the same way after the same
// text: the oracle for the document box. Qt's own box crashes on data that offers no format at
// all (nothing on the clipboard, under X), so those offers must leave the text as it was.
QString TestPasteAndDrop::stockResult(const QString& before, Offer offer, Way way) {
    if (offer == Offer::Cleared || offer == Offer::NoFormats)
        return before;
    QPlainTextEdit stock;
    stock.setLineWrapMode(QPlainTextEdit::NoWrap);
    stock.resize(400, 300);
    stock.show();
    stock.setFocus();
    stock.setPlainText(before);
    stock.moveCursor(QTextCursor::End);
    const QPoint point(stock.viewport()->width() - 4, stock.viewport()->height() - 4);
    orv::testsupport::handOver(offer, way, &stock, stock.viewport(), point, true, kHugeDocument);
    return stock.toPlainText();
}

void TestPasteAndDrop::documentBox() {
    QFETCH(Offer, offer);
    QFETCH(Way, way);
    if (way == Way::MiddleClick && !orv::testsupport::hasSelection())
        QSKIP("no primary selection on this platform");
    const QString before = QStringLiteral("前の文\n2行目");
    const QString stock = stockResult(before, offer, way);
    const QString offered = orv::testsupport::offeredText(offer, true, kHugeDocument);
    if (offered.isNull()) {
        // URLs are inserted as their text, as the stock box does; nothing else without text is.
        QCOMPARE(stock == before, offer != Offer::Urls);
    } else {
        QCOMPARE(stock, before + offered);
    }
    // The box's line ends are CR LF, also in what comes from outside: the lines the stock box
    // shows are lines of the saved file.
    const QString expected =
        withCrLf(before) + withCrLf(offered.isNull() ? stock.mid(before.size()) : offered);

    openWindow();
    QWidget* box = child("T");
    box->setFocus();
    commit(box, QStringLiteral("前の文"));
    QTest::keyClick(box, Qt::Key_Return);
    commit(box, QStringLiteral("2行目"));
    // Below the last line: the caret, a middle click and a drop all mean the end.
    auto* scrollArea = qobject_cast<QAbstractScrollArea*>(box);
    QWidget* area = scrollArea ? scrollArea->viewport() : box;
    const QPoint point(area->width() - 4, area->height() - 4);
    orv::testsupport::handOver(offer, way, box, area, point, true, kHugeDocument);

    // The document as a Save writes it.
    qobject_cast<QLineEdit*>(child("fbox"))->setText(QStringLiteral("out.txt"));
    QTest::mouseClick(child("Command3"), Qt::LeftButton);
    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.value(0).text));
    const QByteArray written =
        orv::testsupport::readBytes(m_dir->filePath(QStringLiteral("out.txt")));
    QCOMPARE(written.size(), orv::codec::encode(expected).size() + 2);
    QCOMPARE(written, orv::codec::encode(expected) + "\r\n");
}

void TestPasteAndDrop::lineBoxes_data() {
    addRows({"fbox", "T2", "T3", "T4"});
}

void TestPasteAndDrop::lineBoxes() {
    QFETCH(QString, element);
    QFETCH(Offer, offer);
    QFETCH(Way, way);
    if (way == Way::MiddleClick && !orv::testsupport::hasSelection())
        QSKIP("no primary selection on this platform");
    openWindow();
    auto* box = qobject_cast<QLineEdit*>(child(element.toUtf8().constData()));
    QVERIFY(box);
    box->setFocus();
    box->setText(QStringLiteral("前"));
    box->end(false);
    const QPoint point(box->width() - 3, box->height() / 2);
    orv::testsupport::handOver(offer, way, box, box, point, false, kHugeLine);
    QVERIFY(m_boxes.isEmpty());
    // Text is inserted whole. URLs are pasted as their text, as a stock box does, but a drop of
    // them inserts nothing; nothing else without text is inserted.
    QString inserted = orv::testsupport::offeredText(offer, false, kHugeLine);
    if (offer == Offer::Urls && way != Way::Drop)
        inserted = std::unique_ptr<QMimeData>(orv::testsupport::makeData(offer, false, 0))->text();
    const QString expected = QStringLiteral("前") + inserted;
    QCOMPARE(box->text().size(), expected.size());
    QCOMPARE(box->text(), expected);
}

QTEST_MAIN(TestPasteAndDrop)
#include "tst_pasteanddrop.moc"
