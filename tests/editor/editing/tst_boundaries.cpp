#include "editor/editing/boundaries.h"

#include <QTest>

using namespace orv::editor::editing;

// Where the word moves stop in one line: words end where the kind of character changes in
// Japanese text, and stay the plain text box's words in text of one kind (the differential
// tests compare those with the stock box).
class TestBoundaries : public QObject {
    Q_OBJECT
private slots:
    void words_data();
    void words();
};

namespace {

// The stops of Ctrl+Right from the line's start, written as the pieces between them.
QString piecesOf(QStringView line, const std::function<qsizetype(qsizetype)>& next) {
    QStringList pieces;
    qsizetype at = 0;
    while (at < line.size()) {
        const qsizetype to = next(at);
        if (to <= at)
            return QStringLiteral("(stuck at %1)").arg(at);
        pieces << line.mid(at, to - at).toString();
        at = to;
    }
    return pieces.join(u'|');
}

} // namespace

void TestBoundaries::words_data() {
    // The line written with "|" at each stop of Ctrl+Right (and so of Ctrl+Left).
    QTest::addColumn<QString>("stops");
    QTest::newRow("kanji, kana, punctuation and ASCII")
        << QStringLiteral("日本語|の|テキスト|、|漢字|とかなと|ASCII|混在");
    QTest::newRow("brackets and the long vowel mark")
        << QStringLiteral("「|コーヒー|を|飲|みに|行|きましょう|。」");
    QTest::newRow("iteration marks stay with the kanji")
        << QStringLiteral("人々|は|時々〆切|を|守|る");
    QTest::newRow("the long vowel mark after hiragana") << QStringLiteral("すごーい|！");
    QTest::newRow("half-width katakana with its marks") << QStringLiteral("ｶﾀｶﾅ|と|ﾃﾞｰﾀ|｡");
    QTest::newRow("full-width and ASCII letters and digits")
        << QStringLiteral("ＡＢＣ１２３|と|abc123|の|第|3|版");
    QTest::newRow("blanks stay after the word before them")
        << QStringLiteral("price|: |100|円　|です|。");
    QTest::newRow("a leading long vowel mark starts katakana") << QStringLiteral("ーー|あ");
    QTest::newRow("symbols") << QStringLiteral("★|重要|★→|次");
    QTest::newRow("kanji beyond the basic plane") << QStringLiteral("𠀋𡈽|の|字");
    QTest::newRow("one kind: ASCII as the plain text box")
        << QStringLiteral("foo|.|bar|(|baz|) |= |1|;");
    QTest::newRow("one kind: underscores and accents")
        << QStringLiteral("snake_case |café |e\u0301t\u00e9");
}

void TestBoundaries::words() {
    QFETCH(QString, stops);
    const QString line = QString(stops).remove(u'|');
    QCOMPARE(piecesOf(line, [&](qsizetype at) { return nextWord(line, at); }), stops);

    // Ctrl+Left from the end stops at the same places.
    QList<qsizetype> expected;
    qsizetype at = 0;
    for (const QString& piece : stops.split(u'|')) {
        expected.prepend(at);
        at += piece.size();
    }
    QList<qsizetype> back;
    for (at = line.size(); at > 0;) {
        at = previousWord(line, at);
        back << at;
    }
    QCOMPARE(back, expected);

    // A double click selects the piece under it, without the blanks after it.
    at = 0;
    for (const QString& piece : stops.split(u'|')) {
        const qsizetype word = piece.size() - (piece.size() - QStringView(piece).trimmed().size());
        for (qsizetype i = at; i < at + word; ++i) {
            const WordSpan span = wordAt(line, i);
            if (span.start != at || span.end != at + word)
                QFAIL(qPrintable(QStringLiteral("a double click at %1 selects %2-%3, not %4-%5")
                                     .arg(i)
                                     .arg(span.start)
                                     .arg(span.end)
                                     .arg(at)
                                     .arg(at + word)));
        }
        at += piece.size();
    }
}

QTEST_APPLESS_MAIN(TestBoundaries)
#include "tst_boundaries.moc"
