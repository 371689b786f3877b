/*
 * Checks the code page 932 converter in both directions, including input that is not valid text.
 * The tables fix single codes, and the sweeps after them try every single byte, the pairs from 80
 * up, the duplicate codes behind another lead byte, and random bytes. The sweeps share
 * verifyLossless(), which holds the main rule: bytes survive decoding and encoding, and only a
 * duplicate code may come back as another code for the same character. A failed check in that
 * helper ends only the helper, so the loops ask currentTestFailed() to stop at the first bad
 * input.
 */
#include "common/codec/cp932.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orv::codec;
using namespace Qt::StringLiterals;

namespace {

// Lead bytes whose rows hold characters that another code also decodes to.
bool inDuplicateRow(quint8 lead) {
    // Only these rows may change on the way back. 8790 may return as 81E0, but 81E0 itself has to
    // stay, so row 81 is not listed.
    return lead == 0x87 || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

bool isLead(quint8 b) {
    // The gap from A0 to DF holds single bytes such as B1, a half-width katakana. 80 and FD to FF
    // also stand alone.
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Checks that encoding the decoded bytes gives back every byte, apart from the duplicate codes
// of the code page, which may come back as the code that Windows prefers for the character.
void verifyLossless(const QByteArray& bytes) {
    const QString text = orv::codec::decode(bytes);
    // Every character has to fit one UTF-16 unit, because the walk below takes a decoded size of 1
    // to mean one character.
    for (QChar c : text) {
        QVERIFY2(!c.isSurrogate(), "decoding made a surrogate");
    }
    const QByteArray again = orv::codec::encode(text);
    // The text is compared before the bytes: a changed code is acceptable only if it still decodes
    // to the same text.
    QCOMPARE(orv::codec::decode(again), text);
    // Equal sizes let one index walk both arrays below.
    QCOMPARE(again.size(), bytes.size());
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = quint8(bytes[i]);
        qsizetype unit = 1;
        // A pair counts as one unit only if it decodes to one character. 82A0 does; 8540 gives
        // two, so 85 is compared alone and 40 in the next round.
        if (isLead(b) && i + 1 < bytes.size() && orv::codec::decode(bytes.mid(i, 2)).size() == 1) {
            unit = 2;
        }
        if (again.mid(i, unit) != bytes.mid(i, unit)) {
            // ED40 coming back as FA5C passes, as a pair from a duplicate row. A changed single
            // byte fails, and so does a changed pair from another row.
            QVERIFY2(unit == 2 && inDuplicateRow(b),
                     qPrintable("changed bytes " + bytes.mid(i, unit).toHex()));
        }
        i += unit;
    }
}

} // namespace

class TestCp932 : public QObject {
    Q_OBJECT

private slots:
    void decode_data();
    void decode();
    void encode_data();
    void encode();
    void encodesWholeAgreesWithEncode();
    void duplicatesEncodeToThePreferredCode_data();
    void duplicatesEncodeToThePreferredCode();
    void everyCodeRoundTrips();
    void everyDuplicateAfterALoneLeadByteRoundTrips();
    void randomBytesRoundTrip();
    void decodeIntoCarriesALeadByteAcrossPieces();
    void emptyInput();
};

void TestCp932::decode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // 5C and 7E decode as ASCII. The yen sign and the overline in encode_data() also encode to
    // them, so those two do not come back as themselves.
    QTest::newRow("5C is the backslash") << QByteArray::fromHex("5C") << u"\\"_s;
    QTest::newRow("7E is the tilde") << QByteArray::fromHex("7E") << u"~"_s;
    QTest::newRow("815F full-width backslash") << QByteArray::fromHex("815F") << u"\uFF3C"_s;
    // This row and the next two follow the Windows mapping: 8160 is U+FF5E, not the JIS wave dash
    // U+301C. Encoding accepts both characters for the same code.
    QTest::newRow("8160 full-width tilde") << QByteArray::fromHex("8160") << u"\uFF5E"_s;
    QTest::newRow("8161 parallel") << QByteArray::fromHex("8161") << u"\u2225"_s;
    QTest::newRow("817C full-width minus") << QByteArray::fromHex("817C") << u"\uFF0D"_s;
    QTest::newRow("815C horizontal bar") << QByteArray::fromHex("815C") << u"\u2015"_s;
    QTest::newRow("8740 NEC circled one") << QByteArray::fromHex("8740") << u"\u2460"_s;
    QTest::newRow("ED40 NEC-selected IBM") << QByteArray::fromHex("ED40") << u"\u7E8A"_s;
    QTest::newRow("FA40 IBM small roman one") << QByteArray::fromHex("FA40") << u"\u2170"_s;
    QTest::newRow("F040 user-defined area") << QByteArray::fromHex("F040") << u"\uE000"_s;
    // Ten lead bytes with 188 trail bytes each make 1880 codes, so the area that begins at U+E000
    // ends at U+E757.
    QTest::newRow("F9FC end of user-defined area") << QByteArray::fromHex("F9FC") << u"\uE757"_s;
    QTest::newRow("80") << QByteArray::fromHex("80") << u"\u0080"_s;
    QTest::newRow("A0") << QByteArray::fromHex("A0") << u"\uF8F0"_s;
    QTest::newRow("FD FE FF") << QByteArray::fromHex("FDFEFF") << u"\uF8F1\uF8F2\uF8F3"_s;
    QTest::newRow("B1 half-width katakana") << QByteArray::fromHex("B1") << u"\uFF71"_s;
    QTest::newRow("955C trail byte 5C") << QByteArray::fromHex("955C") << u"\u8868"_s;
    QTest::newRow("957C trail byte 7C") << QByteArray::fromHex("957C") << u"\u6016"_s;
    QTest::newRow("ASCII around a kana") << QByteArray::fromHex("4182A042") << u"A\u3042B"_s;
    // A lead byte without a partner becomes U+F700 plus its value: 81 gives U+F781.
    QTest::newRow("lone lead byte at the end") << QByteArray::fromHex("4181") << u"A\uF781"_s;
    // A line end is never taken as the second half of a character, so a stray lead byte cannot
    // join two lines.
    QTest::newRow("lead byte before LF") << QByteArray::fromHex("810A41") << u"\uF781\nA"_s;
    QTest::newRow("lead byte before CR") << QByteArray::fromHex("FC0D") << u"\uF7FC\r"_s;
    QTest::newRow("lead byte before 7F") << QByteArray::fromHex("817F") << u"\uF781\u007F"_s;
    QTest::newRow("lead byte before FD") << QByteArray::fromHex("81FD") << u"\uF781\uF8F1"_s;
    QTest::newRow("undefined pair, trail read as ASCII")
        << QByteArray::fromHex("8540") << u"\uF785@"_s;
    // Only the 85 is given up. Reading goes on at 81, which forms 8140, the full-width space;
    // skipping both bytes would lose that character.
    QTest::newRow("undefined pair, trail leads the next character")
        << QByteArray::fromHex("858140") << u"\uF785\u3000"_s;
    QTest::newRow("row without characters") << QByteArray::fromHex("EF40") << u"\uF7EF@"_s;
    QTest::newRow("two lone lead bytes") << QByteArray::fromHex("82FC") << u"\uF782\uF7FC"_s;
}

void TestCp932::decode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(orv::codec::decode(bytes), text);
}

void TestCp932::encode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("U+2170 as IBM FA40") << u"\u2170"_s << QByteArray::fromHex("FA40");
    // ED40 decodes to this character too, so one of the two codes has to be chosen, and it is the
    // IBM one.
    QTest::newRow("U+7E8A as IBM FA5C") << u"\u7E8A"_s << QByteArray::fromHex("FA5C");
    QTest::newRow("U+2252 as standard 81E0") << u"\u2252"_s << QByteArray::fromHex("81E0");
    QTest::newRow("U+FFE2 as standard 81CA") << u"\uFFE2"_s << QByteArray::fromHex("81CA");
    QTest::newRow("U+2160 as NEC 8754") << u"\u2160"_s << QByteArray::fromHex("8754");
    QTest::newRow("U+2235 as standard 81E6") << u"\u2235"_s << QByteArray::fromHex("81E6");
    QTest::newRow("U+3231 as NEC 878A") << u"\u3231"_s << QByteArray::fromHex("878A");
    QTest::newRow("JIS wave dash") << u"\u301C"_s << QByteArray::fromHex("8160");
    QTest::newRow("JIS double vertical line") << u"\u2016"_s << QByteArray::fromHex("8161");
    QTest::newRow("JIS minus") << u"\u2212"_s << QByteArray::fromHex("817C");
    QTest::newRow("JIS cent") << u"\u00A2"_s << QByteArray::fromHex("8191");
    QTest::newRow("JIS pound") << u"\u00A3"_s << QByteArray::fromHex("8192");
    QTest::newRow("JIS not sign") << u"\u00AC"_s << QByteArray::fromHex("81CA");
    QTest::newRow("JIS em dash") << u"\u2014"_s << QByteArray::fromHex("815C");
    QTest::newRow("JIS yen") << u"\u00A5"_s << QByteArray::fromHex("5C");
    QTest::newRow("JIS overline") << u"\u203E"_s << QByteArray::fromHex("7E");
    // The two surrogates are one character and give one question mark. A surrogate without its
    // partner, as in the rows below, also gives one and leaves its neighbours alone.
    QTest::newRow("supplementary plane, one ?") << u"\U00020B9F"_s << QByteArray("?");
    QTest::newRow("byte order mark") << u"\uFEFF"_s << QByteArray("?");
    QTest::newRow("no-break space") << u"\u00A0"_s << QByteArray("?");
    QTest::newRow("lone high surrogate") << u"a"_s + QChar(0xD842) + u"b"_s << QByteArray("a?b");
    QTest::newRow("lone low surrogate") << u"a"_s + QChar(0xDF9F) << QByteArray("a?");
    QTest::newRow("high surrogate at the end") << u"a"_s + QChar(0xD842) << QByteArray("a?");
    QTest::newRow("two pairs, two ?") << u"\U0001F600\U0001F600x"_s << QByteArray("??x");
    QTest::newRow("stand-in of a lone lead byte") << u"\uF781"_s << QByteArray::fromHex("81");
    // 00, A1 and FD are not lead bytes, so U+F700, U+F7A1 and U+F7FD stand for nothing and are
    // replaced.
    QTest::newRow("private use outside the stand-ins")
        << u"\uF700\uF7A1\uF7FD"_s << QByteArray("???");
    QTest::newRow("mixed line") << u"\u554F1: \u9996\u90FD\u306F\uFF1F\r\n"_s
                                << QByteArray::fromHex("96E2313A208EF1937382CD8148") + "\r\n";
}

void TestCp932::encode() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Trail bytes begin at 40, so a 3F in the result is always a whole question mark. If there are
    // more of them than in the text, some character was replaced.
    QCOMPARE(orv::codec::encode(text), bytes);
    // Only the '?' of characters that the code page lacks count.
    QCOMPARE(encodesWhole(text), bytes.count('?') == text.count(u'?'));
}

// Whether a text encodes whole, against the encoder itself for every character of the BMP.
void TestCp932::encodesWholeAgreesWithEncode() {
    int lacking = 0;
    // The counter is wider than 16 bits, since a char16_t would wrap from FFFF to 0 and the loop
    // would not end.
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const QChar ch{char16_t(c)};
        // A result of "?" means a missing character, except for the question mark itself, which
        // encodes to just that.
        const bool whole = orv::codec::encode(QStringView(&ch, 1)) != "?" || c == u'?';
        if (encodesWhole(QStringView(&ch, 1)) != whole)
            QFAIL(qPrintable(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0'))));
        lacking += whole ? 0 : 1;
    }
    // Guards the sweep itself: if no character were lacking, the comparison would never have met
    // the case it is meant for.
    QVERIFY(lacking > 0);
    QVERIFY(encodesWhole(u"\u554F\u301C?\r\n"));
    QVERIFY(!encodesWhole(u"\u554F\U0001F600"));
    QVERIFY(encodesWhole(QStringView()));
}

void TestCp932::duplicatesEncodeToThePreferredCode_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("preferred");

    // ED40 decodes to U+7E8A, whose preferred code is FA5C. The bytes change, the text does not.
    QTest::newRow("NEC-selected IBM ED40 as IBM")
        << QByteArray::fromHex("ED40") << QByteArray::fromHex("FA5C");
    QTest::newRow("NEC 8790 as standard")
        << QByteArray::fromHex("8790") << QByteArray::fromHex("81E0");
    QTest::newRow("IBM FA54 as standard")
        << QByteArray::fromHex("FA54") << QByteArray::fromHex("81CA");
    QTest::newRow("IBM FA4A as NEC") << QByteArray::fromHex("FA4A") << QByteArray::fromHex("8754");
    QTest::newRow("NEC-selected EEEF as IBM")
        << QByteArray::fromHex("EEEF") << QByteArray::fromHex("FA40");
    // After a lone lead byte the preferred code would join that byte into another character.
    QTest::newRow("IBM FA4A after a lone 81 stays")
        << QByteArray::fromHex("81FA4A") << QByteArray::fromHex("81FA4A");
    // The preferred FA5C would give EE FA 5C, which reads as the pair EEFA and a backslash.
    // Keeping ED40 leaves the first EE alone, because EEED is no character.
    QTest::newRow("NEC-selected ED40 after a lone EE stays")
        << QByteArray::fromHex("EEED40") << QByteArray::fromHex("EEED40");
    QTest::newRow("NEC-selected EEEF after a lone EE stays")
        << QByteArray::fromHex("EEEEEF") << QByteArray::fromHex("EEEEEF");
    // 41 cannot lead a pair, so nothing can join wrongly and the preferred 8754 is used again.
    QTest::newRow("IBM FA4A after an ASCII byte as NEC")
        << QByteArray::fromHex("41FA4A") << QByteArray::fromHex("418754");
}

void TestCp932::duplicatesEncodeToThePreferredCode() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, preferred);
    QCOMPARE(orv::codec::encode(orv::codec::decode(bytes)), preferred);
}

void TestCp932::everyCodeRoundTrips() {
    for (int b = 0; b < 256; ++b) {
        verifyLossless(QByteArray(1, char(b)));
        if (QTest::currentTestFailed()) {
            return;
        }
    }
    // Below 80 the first byte is a character by itself whatever follows, so those pairs add
    // nothing to the single bytes above. The second byte takes all 256 values, valid trail byte or
    // not.
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int trail = 0; trail < 0x100; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            verifyLossless(QByteArray(pair, 2));
            if (QTest::currentTestFailed()) {
                qWarning("at %02X %02X", lead, trail);
                return;
            }
        }
    }
}

void TestCp932::everyDuplicateAfterALoneLeadByteRoundTrips() {
    for (int lone = 0x81; lone <= 0xFC; ++lone) {
        if (!isLead(quint8(lone))) {
            continue;
        }
        // The same leads that inDuplicateRow() accepts, the only ones whose code may be exchanged.
        // With 60 first bytes and 189 trail bytes this makes 68040 inputs instead of all 16
        // million triples. Where the first two bytes form a character, the third is left over, and
        // that has to survive as well.
        for (int lead : {0x87, 0xED, 0xEE, 0xFA, 0xFB, 0xFC}) {
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                const char bytes[] = {char(lone), char(lead), char(trail)};
                verifyLossless(QByteArray(bytes, 3));
                if (QTest::currentTestFailed()) {
                    qWarning("at %02X %02X %02X", lone, lead, trail);
                    return;
                }
            }
        }
    }
}

void TestCp932::randomBytesRoundTrip() {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    QRandomGenerator random(932);
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    for (char& b : bytes) {
        // Mostly high bytes, so that lead bytes meet every kind of follower.
        b = char(random.bounded(4) == 0 ? random.bounded(0x80) : 0x80 + random.bounded(0x80));
    }
    verifyLossless(bytes);
}

void TestCp932::decodeIntoCarriesALeadByteAcrossPieces() {
    // Contains pairs, a carriage return, the undefined pair 8540, and a lone lead byte E0 at the
    // very end.
    const QByteArray bytes =
        QByteArray::fromHex("4182A0955C0D81") + "x" + QByteArray::fromHex("8540FA40B1E0");
    const QString whole = orv::codec::decode(bytes);
    // Runs from 0 to the full size, so each of the two pieces is also empty once.
    for (qsizetype split = 0; split <= bytes.size(); ++split) {
        // No byte yields more than one UTF-16 unit, so as many units as bytes are enough.
        QList<char16_t> out(bytes.size());
        qsizetype used = -1;
        char16_t* end = orv::codec::decodeInto(bytes.first(split), out.data(), false, &used);
        // At most one byte may be held back. Split at 2, the first piece is 41 82: the 82 waits
        // for its partner, used is 1, and the second piece begins with 82 A0.
        QVERIFY(used == split || used == split - 1);
        end = orv::codec::decodeInto(bytes.sliced(used), end, true, nullptr);
        const QString pieced = QString::fromUtf16(out.constData(), end - out.constData());
        QCOMPARE(pieced, whole);
    }
}

void TestCp932::emptyInput() {
    // A null and an empty string compare equal here, so only the absence of content is checked.
    QCOMPARE(orv::codec::decode(QByteArrayView()), QString());
    QCOMPARE(orv::codec::encode(QStringView()), QByteArray());
}

QTEST_APPLESS_MAIN(TestCp932)
#include "tst_cp932.moc"
