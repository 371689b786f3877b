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

// Every figure, for comparisons that name the one that differs.
QString figures(const EncodingFigures& f) {
    return QStringLiteral("valid %1, beyond 7 bits %2, beyond 2 bytes %3, beside a letter %4, "
                          "low trail %5; common %6, rare %7, no character %8")
        .arg(f.validUtf8)
        .arg(f.utf8Beyond7Bit)
        .arg(f.utf8Beyond2Byte)
        .arg(f.utf8BesideLetter)
        .arg(f.utf8LowTrail)
        .arg(f.cp932Common)
        .arg(f.cp932Rare)
        .arg(f.cp932NoChar);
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
        QTest::newRow("half-width katakana before full-width punctuation")
            << encode(QStringLiteral("ﾃｽﾄ。ﾃ、")) << false;
        // The same bytes as "ﾃｽ" in code page 932, but next to letters.
        QTest::newRow("accented Latin, UTF-8") << QStringLiteral("café").toUtf8() << true;
        QTest::newRow("two kanji, UTF-8") << QStringLiteral("名前").toUtf8() << true;
        QTest::newRow("one hiragana, UTF-8") << QStringLiteral("あ").toUtf8() << true;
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
        QCOMPARE(caught, lines);
    }

    void generatedTexts_data() {
        QTest::addColumn<int>("length");
        for (int length : {1, 2, 3, 10, 40, 400})
            QTest::addRow("%d characters", length) << length;
    }
    void generatedTexts() {
        QFETCH(int, length);
        QRandomGenerator random{quint32(length)};
        int texts = 0, caught = 0, falseAlarms = 0;
        for (int i = 0; i < 300; ++i) {
            const QString text = japaneseText(random, length);
            if (text.toUtf8().size() == text.size())
                continue; // ASCII, the same bytes in both
            ++texts;
            caught += seemsUtf8(measureEncoding(text.toUtf8())) ? 1 : 0;
            falseAlarms += seemsUtf8(measureEncoding(encode(text))) ? 1 : 0;
        }
        qInfo("%d texts: %d caught in UTF-8, %d false alarms in code page 932", texts, caught,
              falseAlarms);
        QVERIFY(texts > 200);
        QCOMPARE(falseAlarms, 0);
        QCOMPARE(caught, texts);
    }

    // Text in European languages is UTF-8 of mostly two-byte characters, whose code page 932
    // reading is half-width katakana among ASCII: each sentence, and each word alone, is caught.
    void europeanTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("French") << QStringLiteral(
            "L'élève a déjà bu un café très chaud où il était.");
        QTest::newRow("German") << QStringLiteral(
            "Die Größe der Straße ist schön für Mädchen über zehn.");
        QTest::newRow("Spanish") << QStringLiteral(
            "¿Qué año es? El niño canta una canción del corazón.");
        QTest::newRow("Portuguese") << QStringLiteral("Não há ação sem coração em São Paulo.");
        QTest::newRow("Polish") << QStringLiteral("Źródło w Łodzi: gęś się pasie, są ślady.");
        QTest::newRow("Czech") << QStringLiteral("Čeština: řeka je žlutá a příliš široká.");
        QTest::newRow("Turkish") << QStringLiteral("Güneş ışığı şeker gibi, öğretmen dedi.");
        QTest::newRow("Swedish") << QStringLiteral("Över ån går en älg i år.");
        QTest::newRow("Vietnamese") << QStringLiteral("Tiếng Việt có nhiều dấu.");
        QTest::newRow("Greek") << QStringLiteral("Καλημέρα κόσμε");
        QTest::newRow("Russian") << QStringLiteral("Съешь же ещё этих мягких булок");
    }
    void europeanTexts() {
        QFETCH(QString, text);
        QVERIFY(seemsUtf8(measureEncoding(text.toUtf8())));
        QVERIFY(!seemsUtf8(measureEncoding(encode(text))));
        // A word alone is the shortest such file; the ones missed begin with a letter whose
        // second byte is 80-9F ("Łodzi", "Över") or are Cyrillic of one half of the alphabet.
        int words = 0, caught = 0;
        for (const QString& word : text.split(QLatin1Char(' '))) {
            if (word.toUtf8().size() == word.size())
                continue;
            ++words;
            if (seemsUtf8(measureEncoding(word.toUtf8())))
                ++caught;
            else
                qInfo() << "not caught alone:" << word;
        }
        QVERIFY2(caught * 2 >= words, qPrintable(QString::number(caught)));
    }

    // Half-width katakana in code page 932 is the text whose bytes can also be UTF-8 (a
    // character of C2-DF followed by one of A1-BF): texts of real words, with and without
    // full-width punctuation and ASCII, give no false alarm, also when they are valid UTF-8.
    void halfWidthKatakana() {
        const QStringList words =
            QStringLiteral(
                "ﾃｽ ﾃｽﾄ ﾃﾞｰﾀ ﾌｧｲﾙ ﾒﾆｭｰ ﾎﾞﾀﾝ ｷｰ ﾃﾚﾋﾞ ﾏｽ ﾅｶ ﾘｽ ﾄｰｸ ﾊﾟｽ ﾍﾙﾌﾟ "
                "ｶﾅ ﾉｰﾄ ﾒﾓ ﾀﾞｳﾝ ﾏｳｽ ﾃｷｽﾄ ﾌｫﾝﾄ ﾚｽ ﾗｲﾝ ﾘｽﾄ ﾛｸﾞ ﾃﾞｽ ﾏｽﾀ ﾃｽﾄ用 ﾃｽ用 ﾏｽ係 ﾘｽ等")
                .split(QLatin1Char(' '));
        const QStringList others = {
            QStringLiteral(" "),     QStringLiteral("、"),   QStringLiteral("。"),
            QStringLiteral(" OK "),  QStringLiteral(" 12 "), QStringLiteral("\r\n"),
            QStringLiteral("、OK "), QStringLiteral("。A "), QStringLiteral("1")};
        QRandomGenerator random{932};
        int validUtf8 = 0, falseAlarms = 0;
        for (int i = 0; i < 3000; ++i) {
            QString text;
            const int length = 1 + random.bounded(4);
            for (int w = 0; w < length; ++w) {
                text += words.at(random.bounded(words.size()));
                if (w + 1 < length || random.bounded(2))
                    text += others.at(random.bounded(others.size()));
            }
            const EncodingFigures f = measureEncoding(encode(text));
            validUtf8 += f.validUtf8 ? 1 : 0;
            if (seemsUtf8(f)) {
                ++falseAlarms;
                qInfo() << "false alarm:" << text;
            }
        }
        qInfo("%d texts valid as UTF-8, %d false alarms", validUtf8, falseAlarms);
        QVERIFY(validUtf8 > 100);
        QCOMPARE(falseAlarms, 0);
    }

    // A file measured as it is read, in parts of any size, has the figures of its bytes whole,
    // the first part of a longer file too.
    void measuredInParts_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (const char* name : kJapaneseSources) {
            const QByteArray utf8 = sourceFile(name);
            QTest::addRow("%s, UTF-8", name) << utf8;
            QTest::addRow("%s, code page 932", name) << encode(QString::fromUtf8(utf8));
        }
        QTest::newRow("European, UTF-8, CR LF")
            << QStringLiteral("Où est la gare ?\r\nΚαλημέρα κόσμε\r\nПривет, мир\r\n").toUtf8();
        QTest::newRow("half-width katakana lines, code page 932")
            << encode(QStringLiteral("ﾃｽﾄ\nﾃﾞｰﾀ用\nﾌｧｲﾙ ﾒﾆｭｰ\n"));
        QTest::newRow("one line, no line end")
            << QStringLiteral("北海道の道庁所在地は札幌市です").toUtf8();
        QTest::newRow("ill-formed UTF-8 on a middle line")
            << QByteArray("caf\xC3\xA9\n\xC0\xAF\n\xE5\x90\x8D\xE5\x89\x8D\n");
        QTest::newRow("line ends only") << QByteArray("\n\r\n\n");
    }
    void measuredInParts() {
        QFETCH(QByteArray, bytes);
        QRandomGenerator random{932};
        for (const bool cut : {false, true}) {
            const QByteArray whole = cut ? bytes.chopped(1) : bytes;
            const QString expected = figures(measureEncoding(whole, cut));
            for (const qsizetype largest : {1, 2, 7, 300, 1 << 20}) {
                EncodingMeter meter;
                for (qsizetype at = 0; at < whole.size();) {
                    const qsizetype n = std::min(whole.size() - at, 1 + random.bounded(largest));
                    meter.take(QByteArrayView(whole).sliced(at, n));
                    at += n;
                }
                QCOMPARE(figures(meter.finish(cut)), expected);
            }
        }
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
