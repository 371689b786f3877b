#include "editor/editing/textunits.h"

#include <QTest>

using namespace orv::editor;
using namespace orv::editor::editing;

// The text a screen reader is given: every range of every text, held in the line buffer in
// every way it can be (given whole, edited into lines of their own and chunks, blocks of 1 to 4
// lines), as the flat text gives it with each line end written "\n".
class TestTextUnits : public QObject {
    Q_OBJECT
private slots:
    void lfText_data();
    void lfText();
};

namespace {

QString lfOf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

void TestTextUnits::lfText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("one line") << QStringLiteral("日本語のテキスト");
    QTest::newRow("CR LF lines") << QStringLiteral("一行目\r\n二行目\r\n三\r\n");
    QTest::newRow("every line end") << QStringLiteral("a\r\nb\nc\rd\r\r\n\n\re");
    QTest::newRow("line ends only") << QStringLiteral("\r\n\r\r\n\n\r");
    QTest::newRow("surrogate pairs") << QStringLiteral("😀\r\n𠀋x\r😀");
}

void TestTextUnits::lfText() {
    QFETCH(QString, text);
    const QString lf = lfOf(text);
    // Blocks of 1 to 4 lines; long edited lines in chunks of 2 characters, or as usual.
    for (const int chunk : {2, int(document::LineText::kDefaultChunk)}) {
        for (int blockSize = 1; blockSize <= 4; ++blockSize) {
            // Given whole; typed in a character at a time (lines of their own, a CR LF made of
            // a CR and an LF inserted apart); given whole and then edited in its middle.
            document::LineBuffer whole(text, blockSize, chunk);
            document::LineBuffer typed(blockSize, chunk);
            for (const QChar c : text)
                typed.insert(typed.length(), QStringView(&c, 1));
            document::LineBuffer edited(text, blockSize, chunk);
            const qsizetype middle = text.size() / 2;
            if (middle > 0 && !(text[middle - 1] == u'\r' && text[middle] == u'\n')) {
                edited.insert(middle, u"x");
                edited.remove(middle, 1);
            }
            for (const document::LineBuffer* buffer : {&whole, &typed, &edited}) {
                QCOMPARE(buffer->text(), text);
                QCOMPARE(buffer->lfLength(), lf.size());
                for (qsizetype start = 0; start <= lf.size(); ++start) {
                    for (qsizetype end = start; end <= lf.size(); ++end) {
                        const QString got = editing::lfText(*buffer, start, end);
                        if (got != lf.mid(start, end - start))
                            QFAIL(qPrintable(
                                QStringLiteral("chunk %1, block size %2, [%3, %4): \"%5\"")
                                    .arg(chunk)
                                    .arg(blockSize)
                                    .arg(start)
                                    .arg(end)
                                    .arg(got)));
                    }
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestTextUnits)
#include "tst_textunits.moc"
