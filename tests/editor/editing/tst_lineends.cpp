/*
 * Checks two conversions of line ends, one to LF and one to CR LF, against a table of texts. A row
 * gives one input and both expected results, and the two functions are run on that input
 * separately, not one on the other's output.
 */
#include "editor/editing/lineends.h"

#include <QTest>

using namespace orv::editor::editing;

// The line ends of text that leaves the box (as LF) and of text that comes into it from
// outside (as CR LF).
class TestLineEnds : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data();
    void lineEnds();
};

void TestLineEnds::lineEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asLf");
    QTest::addColumn<QString>("asCrLf");
    QTest::newRow("no line end") << "ab"
                                 << "ab"
                                 << "ab";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\nb"
                           << "a\r\nb";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\nb"
                             << "a\r\nb";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\nb"
                             << "a\r\nb";
    // Only CR followed by LF is a pair; in this order each character is a line end of its own.
    QTest::newRow("LF CR is two line ends") << "a\n\rb"
                                            << "a\n\nb"
                                            << "a\r\n\r\nb";
    // No character follows this CR, so a look ahead for LF has to stop at the end of the text.
    QTest::newRow("CR at the very end") << "a\r"
                                        << "a\n"
                                        << "a\r\n";
    QTest::newRow("Unicode separators come in as CR LF, go out as they are")
        << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\u2028b\u2029c") << "a\r\nb\r\nc";
    // U+00A0 must come through both ways as itself, not as an ordinary space.
    QTest::newRow("no-break space stays")
        << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b");
}

void TestLineEnds::lineEnds() {
    QFETCH(QString, text);
    QFETCH(QString, asLf);
    QFETCH(QString, asCrLf);
    QCOMPARE(lineEndsAsLf(text), asLf);
    QCOMPARE(lineEndsAsCrLf(text), asCrLf);
}

QTEST_APPLESS_MAIN(TestLineEnds)
#include "tst_lineends.moc"
