/*
 * Prints text through DocumentPrinter into a PDF in a temporary folder and reads the file back
 * with Poppler, as text and as a page count. A test names the output file, calls print() for its
 * items and then finish(), which completes the PDF. Between those calls the printer stays open, so
 * several items share one document.
 */
#include "editor/window/documentprinter.h"
#include "tests/support/testfiles.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using orv::editor::window::DocumentPrinter;
using orv::testsupport::pdfText;

namespace {

// A line "Pages:   3" gives 3: the six characters of the label are cut off and the padding is
// trimmed. Output without such a line, as for a file that is not a finished PDF, gives -1.
int pdfPages(const QString& path) {
    const QString info = orv::testsupport::popplerOutput(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

QFont documentFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(11.25);
    return font;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private slots:
    void itemsGoIntoOnePrintDocument();
    void longLinesWrapAndNothingIsLost();
    void fullPagesGoOn();
    void finishWithoutPrintIsNothing();
};

void TestPrinting::itemsGoIntoOnePrintDocument() {
    QTemporaryDir dir;
    DocumentPrinter printer;
    printer.setOutputFile(dir.filePath("out.pdf"));
    QVERIFY(printer.print(QStringLiteral("最初の項目"), documentFont()).ok());
    QVERIFY(printer.isPrinting());
    QVERIFY(printer.print(QStringLiteral("二番目\tの項目"), documentFont()).ok());
    // Before finish() there is either no file or one without a page count; a complete PDF here
    // would mean that the first item had become a document by itself.
    QVERIFY(!QFile::exists(dir.filePath("out.pdf")) || pdfPages(dir.filePath("out.pdf")) < 0);
    QVERIFY(printer.finish().ok());
    QVERIFY(!printer.isPrinting());
    const QStringList lines = pdfText(dir.filePath("out.pdf")).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[0].trimmed(), QStringLiteral("最初の項目"));
    QVERIFY(lines[1].startsWith(QStringLiteral("二番目")));
    QCOMPARE(pdfPages(dir.filePath("out.pdf")), 1);
}

void TestPrinting::longLinesWrapAndNothingIsLost() {
    QTemporaryDir dir;
    QString line;
    // Forty different pieces, "000あ" to "039あ", make 160 characters, so a piece lost, doubled or
    // moved at a wrap shows in the comparison.
    for (int i = 0; i < 40; ++i)
        line += QStringLiteral("%1あ").arg(i, 3, 10, QLatin1Char('0'));
    DocumentPrinter printer;
    printer.setOutputFile(dir.filePath("out.pdf"));
    QVERIFY(printer.print(line, documentFont()).ok());
    QVERIFY(printer.finish().ok());
    const QString text = pdfText(dir.filePath("out.pdf"));
    QVERIFY2(text.count('\n') >= 3, qPrintable(text)); // wrapped into several lines
    QString joined = text;
    joined.remove('\n').remove(' ').remove('\f');
    QCOMPARE(joined, line);
}

void TestPrinting::fullPagesGoOn() {
    QTemporaryDir dir;
    QString text;
    for (int i = 1; i <= 150; ++i)
        text += QStringLiteral("行%1\r\n").arg(i);
    // A lone LF and a lone CR end a line as CR LF does: three more lines, 153 in all.
    text += QStringLiteral("lone\nLF and lone\rCR");
    DocumentPrinter printer;
    printer.setOutputFile(dir.filePath("out.pdf"));
    QVERIFY(printer.print(text, documentFont()).ok());
    QVERIFY(printer.finish().ok());
    QVERIFY(pdfPages(dir.filePath("out.pdf")) >= 3);
    // Pages are parted by a form feed, which would otherwise stick to the first line of the next
    // page.
    const QStringList lines =
        pdfText(dir.filePath("out.pdf")).split(QRegularExpression("[\n\f]"), Qt::SkipEmptyParts);
    QStringList expected;
    for (int i = 1; i <= 150; ++i)
        expected << QStringLiteral("行%1").arg(i);
    expected += QStringList{"lone", "LF and lone", "CR"};
    QCOMPARE(lines, expected);
}

void TestPrinting::finishWithoutPrintIsNothing() {
    QTemporaryDir dir;
    DocumentPrinter printer;
    printer.setOutputFile(dir.filePath("out.pdf"));
    QVERIFY(printer.finish().ok());
    QVERIFY(!QFile::exists(dir.filePath("out.pdf")));
}

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
