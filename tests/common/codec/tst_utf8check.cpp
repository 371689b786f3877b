#include "common/codec/cp932.h"
#include "common/codec/utf8check.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace orv::codec;

namespace {

QByteArray sourceFile(const char* name) {
    QFile f(QStringLiteral(ORV_SOURCE_DIR "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", name);
    return f.readAll();
}

// The project's own Japanese texts, stored in UTF-8.
const char* const kJapaneseSources[] = {"README.md", "docs/man/ja/orvello.1",
                                        "docs/man/ja/kardo.1"};

// A Japanese sentence of the given length: hiragana, katakana, level-1 kanji, punctuation and
// now and then an ASCII word, as quizzes and notes are written.
QString japaneseText(QRandomGenerator& random, int length) {
    QString text;
    while (text.size() < length) {
        switch (random.bounded(8)) {
        case 0:
        case 1:
        case 2: // hiragana
            text += QChar(char16_t(0x3041 + random.bounded(0x53)));
            break;
        case 3: // katakana
            text += QChar(char16_t(0x30A1 + random.bounded(0x56)));
            break;
        case 4:
        case 5: { // a level-1 kanji, from its code page 932 bytes
            const char pair[2] = {char(0x89 + random.bounded(0x0F)),
                                  char(0x80 + random.bounded(0x7D))};
            text += decode(QByteArrayView(pair, 2));
            break;
        }
        case 6:
            text += QStringLiteral("、。「」").at(random.bounded(4));
            break;
        default:
            text += QStringLiteral(" quiz 12 ");
        }
    }
    return text;
}

} // namespace

class tst_Utf8Check : public QObject {
    Q_OBJECT

private slots:
    // Each row is one text in one encoding; its figures are printed, so the table of the rule's
    // inputs is in the test log.
    void texts_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("utf8");

        for (const char* name :
             {"examples/capitals.orv", "examples/kenchou.orv", "examples/kanji.orv"})
            QTest::newRow(name) << sourceFile(name) << false;
        for (const char* name : kJapaneseSources) {
            const QByteArray utf8 = sourceFile(name);
            QTest::addRow("%s in UTF-8", name) << utf8 << true;
            QTest::addRow("%s in code page 932", name) << encode(QString::fromUtf8(utf8)) << false;
        }
        const QString mixed = QStringLiteral("Chapter 1: the test\r\nAnswer: 札幌\r\nEnd\r\n");
        QTest::newRow("ASCII") << QByteArray("#title:World capitals\r\n#1a:Paris;\r\n") << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("mixed, one Japanese word, UTF-8") << mixed.toUtf8() << true;
        QTest::newRow("mixed, one Japanese word, code page 932") << encode(mixed) << false;
        QTest::newRow("UTF-8 with a byte order mark")
            << QByteArray("\xEF\xBB\xBFhello\r\n") << true;
        QTest::newRow("Cyrillic, UTF-8") << QStringLiteral("Привет, мир").toUtf8() << true;
        QTest::newRow("emoji, UTF-8") << QStringLiteral("ok 😀\n").toUtf8() << true;
        QTest::newRow("half-width katakana that is also UTF-8")
            << encode(QStringLiteral("ﾃｽ")) << false;
        // The same bytes as the row above: two-byte UTF-8 alone is left as code page 932.
        QTest::newRow("accented Latin, UTF-8") << QStringLiteral("café").toUtf8() << false;
        QTest::newRow("ill-formed UTF-8 (overlong slash)") << QByteArray("a\xC0\xAF") << false;
        QTest::newRow("ill-formed UTF-8 (surrogate)") << QByteArray("\xED\xA0\x80") << false;
    }
    void texts() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, utf8);
        const EncodingFigures f = measureEncoding(bytes);
        qInfo("valid UTF-8 %d, UTF-8 beyond ASCII %lld (beyond two bytes %lld); code page 932 "
              "common %lld, rare %lld, no character %lld",
              f.validUtf8, qlonglong(f.utf8Beyond7Bit), qlonglong(f.utf8Beyond2Byte),
              qlonglong(f.cp932Common), qlonglong(f.cp932Rare), qlonglong(f.cp932NoChar));
        QCOMPARE(seemsUtf8(f), utf8);
    }

    // No false alarm on any line of Japanese text in code page 932, and every line in UTF-8
    // whose code page 932 reading is implausible is caught: lines are the short texts where the
    // two readings come closest.
    void linesOfTheProjectsTexts_data() {
        QTest::addColumn<QString>("name");
        for (const char* name : kJapaneseSources)
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void linesOfTheProjectsTexts() {
        QFETCH(QString, name);
        const QString text = QString::fromUtf8(sourceFile(name.toLatin1().constData()));
        qsizetype lines = 0, caught = 0;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (line.toUtf8().size() == line.size())
                continue; // ASCII
            ++lines;
            QVERIFY2(!seemsUtf8(measureEncoding(encode(line))), qPrintable(line));
            caught += seemsUtf8(measureEncoding(line.toUtf8())) ? 1 : 0;
        }
        qInfo("%lld Japanese lines, %lld caught in UTF-8", qlonglong(lines), qlonglong(caught));
        QVERIFY(lines > 20);
        // The few that slip through are two- and three-character headings ("名前").
        QVERIFY2(caught * 100 >= lines * 95, qPrintable(QString::number(caught)));
    }

    void generatedTexts_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("caughtPercent"); // at least, of the UTF-8 texts
        // Ten characters may read as plausible code page 932 both ways; longer texts do not.
        QTest::newRow("10 characters") << 10 << 95;
        QTest::newRow("40 characters") << 40 << 100;
        QTest::newRow("400 characters") << 400 << 100;
    }
    void generatedTexts() {
        QFETCH(int, length);
        QFETCH(int, caughtPercent);
        QRandomGenerator random{quint32(length)};
        int caught = 0, falseAlarms = 0;
        const int count = 300;
        for (int i = 0; i < count; ++i) {
            const QString text = japaneseText(random, length);
            caught += seemsUtf8(measureEncoding(text.toUtf8())) ? 1 : 0;
            falseAlarms += seemsUtf8(measureEncoding(encode(text))) ? 1 : 0;
        }
        qInfo("%d texts: %d caught in UTF-8, %d false alarms in code page 932", count, caught,
              falseAlarms);
        QCOMPARE(falseAlarms, 0);
        QVERIFY2(caught * 100 >= caughtPercent * count, qPrintable(QString::number(caught)));
    }

    // The first part of a longer file may end inside a UTF-8 character.
    void cutInsideACharacter_data() {
        QTest::addColumn<bool>("cut");
        QTest::newRow("the first part of a file") << true;
        QTest::newRow("the whole file") << false;
    }
    void cutInsideACharacter() {
        QFETCH(bool, cut);
        const QByteArray bytes = QStringLiteral("北海道の道庁所在地は").toUtf8().chopped(1);
        QCOMPARE(measureEncoding(bytes, cut).validUtf8, cut);
        QCOMPARE(seemsUtf8(measureEncoding(bytes, cut)), cut);
    }
};

QTEST_APPLESS_MAIN(tst_Utf8Check)
#include "tst_utf8check.moc"
