// The index of a quiz text against ExtractField's search from the start: the same field for
// every marker worth asking for, on hand-made texts, the sample quizzes, the fuzz inputs and
// seeded random quizzes.

#include "common/codec/cp932.h"
#include "common/textfile/textfile.h"
#include "fuzz/quizcompare.h"
#include "fuzz/quiztokens.h"
#include "player/quiz/charscan.h"
#include "player/quiz/extractfield.h"
#include "player/quiz/quizindex.h"

#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace orv::player::quiz;
using namespace Qt::StringLiterals;

namespace {

QString lines(const QStringList& list) {
    QString text;
    for (const QString& line : list) {
        text += line + u"\r\n"_s;
    }
    return text;
}

// A quiz as a hand writes one, with the mistakes hands make: entries out of order, left out
// or written twice, numbers with leading zeros, markers quoted inside earlier values, a value
// without its ";", notes with "#" in them, numbers too large for any question.
QString randomQuiz(QRandomGenerator& rng) {
    // bounded(100) gives 0 to 99, so chance(5) holds for 0 to 4, five times in a hundred. Each
    // call moves the generator on, so adding or removing one changes the texts that follow from
    // the same seed.
    const auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };
    // Pieces of markers as well as plain text, so that neighbours can join into a marker nobody
    // wrote as an entry: "#12" followed by "q:" gives "#12q:", and "#" before a value's digits may
    // do the same.
    static const QStringList noise{u"note"_s,   u"#"_s,       u";"_s,  u"\r\n"_s,   u"問題"_s,
                                   u"\uFF1A"_s, u"#0"_s,      u"##"_s, u"#12"_s,    u" "_s,
                                   u"#x"_s,     u"#mtitle"_s, u"q:"_s, u"#title"_s, u"a"_s};
    const auto someNoise = [&] {
        QString s;
        // The count is drawn once, 0 to 3 pieces, so the result is often empty.
        for (int i = int(rng.bounded(4)); i > 0; --i) {
            s += noise[rng.bounded(noise.size())];
        }
        return s;
    };
    // 0 to 39 questions; with 0 the loop below adds nothing and the text has just headers and
    // noise.
    const int questions = int(rng.bounded(40));
    QStringList entries;
    for (const char16_t* header : {u"#title:T", u"#teacher:A", u"#mtitle:M"}) {
        if (!chance(10)) {
            entries << QString::fromUtf16(header) + someNoise() + u"\r\n"_s;
        }
    }
    if (!chance(30)) {
        entries << u"#mwindow:hello"_s + someNoise() + u";"_s;
    }
    for (int n = 1; n <= questions; ++n) {
        for (const char* kind : {"q:", "a:"}) {
            if (chance(5)) {
                continue; // left out
            }
            // Three times in a hundred the number gets 0, 1000 or 2000 added, so question 7 may be
            // written as 7, 1007 or 2007, far away from its neighbours.
            QString number = QString::number(chance(3) ? n + 1000 * int(rng.bounded(3)) : n);
            if (chance(5)) {
                // "07" is not the marker of question 7, since markers are compared as text.
                number.prepend(u'0');
            }
            QString value = u"v"_s + QString::number(n) + someNoise();
            if (chance(10)) {
                // The quoted number runs from 0 to questions + 1, so it may name an entry that
                // comes earlier, later or not at all.
                value += u"#"_s + QString::number(rng.bounded(questions + 2)) +
                         QLatin1String(chance(50) ? "a" : "q:");
            }
            // Without its ";" the value runs on into what follows, up to the next semicolon there
            // is.
            entries << u"#"_s + number + QLatin1String(kind) + value +
                           (chance(3) ? QString() : u";"_s);
            if (chance(5)) {
                entries << entries.last(); // written twice
            }
        }
    }
    if (chance(20)) {
        // Two 64-bit numbers written one after the other, up to 40 digits, which as a rule no
        // 64-bit integer can hold.
        entries << u"#"_s + QString::number(rng.generate64()) + QString::number(rng.generate64()) +
                       u"a:big;"_s;
    }
    // Mostly in order, some entries moved.
    for (int i = 0; i < entries.size() / 8; ++i) {
        // One swap for every eight entries, so 80 entries get 10. Fewer than eight get none, which
        // also keeps bounded() from being called with an empty list's size of 0.
        entries.swapItemsAt(rng.bounded(entries.size()), rng.bounded(entries.size()));
    }
    QString text = someNoise();
    for (const QString& e : entries) {
        // Three times in ten noise stands in place of the line end. It may be empty, so entries
        // also follow each other within one line.
        text += e + (chance(70) ? u"\r\n"_s : someNoise());
    }
    return text;
}

// Sorted, as the iterator promises no order. A missing folder gives an empty list, which the
// callers catch by asking for a least number of files.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files << it.next();
    }
    files.sort();
    return files;
}

// Questions 1 to n in the given order of numbers, each with its answer.
QString quizInOrder(const QList<int>& numbers) {
    QString text = u"#title:T\r\n#teacher:A\r\n"_s;
    for (int n : numbers) {
        // The first arg() fills every %1 and the second the %2. Question 150 gets the answer 150 *
        // 7 % 1000 = 50, so answers differ from their question numbers.
        text += u"#%1q:問%1;\r\n#%1a:%2;\r\n"_s.arg(n).arg(n * 7 % 1000);
    }
    return text;
}

} // namespace

class TestQuizIndex : public QObject {
    Q_OBJECT

private slots:
    void agreesOnMadeTexts_data();
    void agreesOnMadeTexts();
    void agreesOnSampleQuizzes();
    void agreesOnFuzzInputs();
    void agreesOnRandomQuizzes();
    void agreesOnLargeQuizzes_data();
    void agreesOnLargeQuizzes();
    void knowsItsOwnText();
    void scansAsQtFinds();
};

void TestQuizIndex::agreesOnMadeTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker"); // one marker whose field is checked by value too
    QTest::addColumn<QString>("value");

    QTest::newRow("worked example")
        << lines({u"Sample quiz for the player"_s, u"#title:World capitals"_s,
                  u"#teacher:Geography club"_s, u"#mtitle:Before you start"_s,
                  u"#mwindow:Type each answer in English."_s, u"Good luck!;"_s,
                  u"#1q:What is the capital of France?;"_s, u"#1a:Paris;"_s,
                  u"#2q:What is the capital of Japan?;"_s, u"#2a:Tokyo;"_s})
        << u"#2a"_s << u"Tokyo"_s;
    QTest::newRow("marker inside an earlier value")
        << lines({u"#2q:What does #2a mean?;"_s, u"#2a:answer;"_s}) << u"#2a"_s << u"mean?"_s;
    // An index that starts looking only after the message would give "Q2" here.
    QTest::newRow("#2q: inside the message")
        << lines({u"#mwindow:see #2q:early;"_s, u"#1q:Q1;#2q:Q2;"_s}) << u"#2q:"_s << u"early"_s;
    QTest::newRow("leading zero is another marker")
        << lines({u"#01a:zero;"_s, u"#1a:one;"_s}) << u"#1a"_s << u"one"_s;
    QTest::newRow("#1q without its colon first")
        << lines({u"#1q no;"_s, u"#1q:yes;"_s}) << u"#1q:"_s << u"yes"_s;
    // "#11a" ends in "1a", but its "#" is followed by "11", so the whole run of digits has to be
    // read before the number is known.
    QTest::newRow("#11a does not hold #1a")
        << lines({u"#11a:eleven;"_s, u"#1a:one;"_s}) << u"#1a"_s << u"one"_s;
    QTest::newRow("## then a number") << lines({u"##3a:three;"_s}) << u"#3a"_s << u"three"_s;
    // The digits run to the end with no letter after them. The marker is at 7 and the value would
    // start at 7 + 4 = 11, past the 9 characters of the text, so the value is empty.
    QTest::newRow("a number at the end of the text") << u"#1q:x;#12"_s << u"#12"_s << QString();
    QTest::newRow("#title within a line, after #mtitle:")
        << lines({u"#mtitle:M"_s, u"x#title:T;"_s}) << u"#title"_s << u"T"_s;
    // The marker is matched without looking at what follows it: the "s" is stepped over in the
    // colon's place and the value starts at the colon.
    QTest::newRow("#titles counts as #title")
        << lines({u"#titles:x;"_s, u"#title:T;"_s}) << u"#title"_s << u":x"_s;
    QTest::newRow("#title at the very end")
        << lines({u"note"_s}) + u"#title"_s << u"#title"_s << QString();
    // The largest number a qint64 holds.
    QTest::newRow("19 digits") << lines({u"#9223372036854775807q:max;"_s,
                                         u"#9223372036854775807a:A;"_s})
                               << u"#9223372036854775807q:"_s << u"max"_s;
    // This number is 2 to the power of 64, plus 1. Cut down to 64 bits it would become 1 and be
    // mixed up with "#1a", yet asking for it by its marker still has to find "big".
    QTest::newRow("20 digits are never indexed")
        << lines({u"#18446744073709551617a:big;"_s, u"#1a:one;"_s}) << u"#18446744073709551617a"_s
        << u"big"_s;
    QTest::newRow("numbers past 99")
        << lines({u"#100q:Q100;"_s, u"#100a:A100;"_s}) << u"#100a"_s << u"A100"_s;
    QTest::newRow("missing terminator")
        << lines({u"#1q:Where is the end?"_s, u"#1a:no"_s}) << u"#1q:"_s << QString();
    // The second 5000 comes after a small number, and the first one still has to win.
    QTest::newRow("a number far above the rest first")
        << lines({u"#5000a:far;"_s, u"#1a:x;"_s, u"#5000a:again;"_s}) << u"#5000a"_s << u"far"_s;
    QTest::newRow("full-width #") << lines({u"\uFF031q:no;"_s, u"#1q:yes;"_s}) << u"#1q:"_s
                                  << u"yes"_s;
    QTest::newRow("empty text") << QString() << u"#title"_s << QString();
}

void TestQuizIndex::agreesOnMadeTexts() {
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(QString, value);

    const QuizIndex index(text);
    // firstDifference() gives an empty string when the index and the plain search agree.
    QCOMPARE(orv::fuzz::firstDifference(text, index), QString());
    // A marker that ends in a colon is stepped over as it is, any other with one character more: 4
    // for "#1q:", 4 for "#2a" and 7 for "#title".
    const qsizetype offset = marker.size() + (marker.endsWith(u':') ? 0 : 1);
    const Field field = index.extract(marker, offset, Terminator::Semicolon);
    QCOMPARE(field.value, value);
    // The view gives the same kind and characters, from the indexed text itself.
    for (auto terminator : {Terminator::Semicolon, Terminator::CrLf}) {
        const Field copied = index.extract(marker, offset, terminator);
        const FieldView viewed = index.viewAt(index.find(marker), offset, terminator);
        QCOMPARE(viewed.kind, copied.kind);
        QCOMPARE(viewed.value.toString(), copied.value);
        if (viewed.kind == Field::Found) {
            // Compares addresses, not characters. valueStart counts from 1, hence the one taken
            // off. As the view points into the index's text, it must not outlive that text.
            QCOMPARE(viewed.value.data(), index.text().constData() + copied.valueStart - 1);
        }
    }
}

void TestQuizIndex::agreesOnSampleQuizzes() {
    const QStringList files = filesUnder(QStringLiteral(ORV_SOURCE_DIR "/examples"));
    // Without a least number an empty or moved folder would let the test pass with nothing
    // compared.
    QVERIFY(files.size() >= 3);
    for (const QString& path : files) {
        const auto read = orv::textfile::ReadTextFile(path);
        QVERIFY2(read, qPrintable(path));
        const QString text = read.value();
        // Makes sure that the file was read as a quiz with a question in it, as two searches that
        // find nothing would agree as well.
        QVERIFY(text.contains(u"#1q:"_s));
        QCOMPARE(orv::fuzz::firstDifference(text, QuizIndex(text)), QString());
    }
}

// Every committed fuzz input, as the quiz index fuzzer reads it and as code page 932 bytes.
void TestQuizIndex::agreesOnFuzzInputs() {
    const QStringList files = filesUnder(QStringLiteral(ORV_SOURCE_DIR "/fuzz/corpus"));
    QVERIFY(files.size() >= 10);
    for (const QString& path : files) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // At most the first 4096 bytes of a file are used, for both readings.
        const QByteArray bytes = file.readAll().left(4096);
        const QString tokens = orv::fuzz::quizTextFromBytes(
            reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        const QString decoded = orv::codec::decode(bytes);
        for (const QString& text : {tokens, decoded}) {
            const QString difference = orv::fuzz::firstDifference(text, QuizIndex(text));
            QVERIFY2(difference.isEmpty(), qPrintable(path + u": "_s + difference));
        }
    }
}

void TestQuizIndex::agreesOnRandomQuizzes() {
    // A fixed seed, so a failure comes back on the next run, and the quiz number in the message
    // tells which of the 300 texts it was.
    QRandomGenerator rng(1041);
    for (int i = 0; i < 300; ++i) {
        const QString text = randomQuiz(rng);
        const QString difference = orv::fuzz::firstDifference(text, QuizIndex(text));
        // The last two strings go into a single arg() call, so a "%3" inside the difference is not
        // taken for a place to fill.
        QVERIFY2(difference.isEmpty(),
                 qPrintable(u"quiz %1: %2\n%3"_s.arg(i).arg(difference, text.left(2000))));
    }
}

// Large enough that the numbers outgrow the dense table's first reach, in the orders that put
// numbers into its dense part, its hash, and both.
void TestQuizIndex::agreesOnLargeQuizzes_data() {
    QTest::addColumn<QList<int>>("numbers");
    QList<int> ascending, descending, shuffled;
    for (int n = 1; n <= 2000; ++n) {
        ascending << n;
        // Prepending turns the order round: 2000 comes first and 1 last.
        descending.prepend(n);
    }
    shuffled = ascending;
    QRandomGenerator rng(932);
    // Each place from the last down is swapped with one at or before it. bounded(i + 1) includes i
    // itself, so an entry may stay where it is.
    for (qsizetype i = shuffled.size() - 1; i > 0; --i) {
        shuffled.swapItemsAt(i, rng.bounded(i + 1));
    }
    QTest::newRow("ascending") << ascending;
    QTest::newRow("descending") << descending;
    QTest::newRow("shuffled") << shuffled;
}

void TestQuizIndex::agreesOnLargeQuizzes() {
    QFETCH(QList<int>, numbers);
    // Every number twice, so that the first copy is the one to find.
    const QString text = quizInOrder(numbers) + quizInOrder(numbers).replace(u"問"_s, u"二"_s);
    const QuizIndex index(text);
    // Goes one past the last question, so that 2001 checks a number that neither search finds.
    for (qint64 n = 1; n <= 2001; ++n) {
        for (bool question : {true, false}) {
            const QString marker = question ? questionMarker(n) : answerMarker(n);
            const qsizetype offset = question ? questionOffset(n) : answerOffset(n);
            const Field plain = ExtractField(text, marker, offset, Terminator::Semicolon);
            // The way by number needs no marker string: findQuestion() or findAnswer() gives a
            // place, and fieldAt() reads the field there. extract() below starts from the marker's
            // text instead, and both must match the plain search.
            const Field fast = index.fieldAt(question ? index.findQuestion(n) : index.findAnswer(n),
                                             offset, Terminator::Semicolon);
            QCOMPARE(index.extract(marker, offset, Terminator::Semicolon).markerAt, plain.markerAt);
            QCOMPARE(fast.kind, plain.kind);
            // Both copies of an answer have the same value, so the position is what shows that the
            // first was taken. The questions differ in value too, "問5" against "二5".
            QCOMPARE(fast.markerAt, plain.markerAt);
            QCOMPARE(fast.value, plain.value);
            const FieldView viewed =
                index.viewAt(question ? index.findQuestion(n) : index.findAnswer(n), offset,
                             Terminator::Semicolon);
            QCOMPARE(viewed.kind, plain.kind);
            QCOMPARE(viewed.value.toString(), plain.value);
        }
    }
}

void TestQuizIndex::knowsItsOwnText() {
    const QString text = u"#title:T\r\n#1q:Q;"_s;
    const QuizIndex index(text);
    // The index keeps sharing the storage of the string it was built from, so both the caller's
    // string and its own text() count as indexed.
    QVERIFY(index.indexes(text));
    QVERIFY(index.indexes(index.text()));
    const QString equal(text.constData(), text.size()); // same characters, other storage
    // Equal characters are not enough. A caller that holds a separate copy of the text is told
    // that this index is not for it.
    QVERIFY(!index.indexes(equal));
    // An index made without a text goes with an empty string and with no other text tried here.
    QVERIFY(QuizIndex().indexes(QString()));
    QVERIFY(!QuizIndex().indexes(text));
}

// The inline scan for one character against QStringView::indexOf: every start on texts of 0 to
// 40 characters, so that the eight-at-a-time part, the rest one at a time and the seam between
// them are all crossed, in a buffer of the text's own size.
void TestQuizIndex::scansAsQtFinds() {
    QRandomGenerator rng(8);
    for (int length = 0; length <= 40; ++length) {
        for (int round = 0; round < 20; ++round) {
            QString made;
            for (int i = 0; i < length; ++i) {
                // The characters of the literal have the places 0 to 4, and bounded(5) stays
                // within them, short of the closing zero. A scan that compared bytes instead of
                // whole 16-bit units would take U+2323 for "#".
                made += QChar(u"#;a\u3042\u2323"[rng.bounded(5)]); // U+2323 holds 0x23 twice
            }
            // made grows by appending and may have room to spare. The copy is allocated for the
            // final length, so spare room does not hide a read past the end.
            const QString text(made.constData(), made.size());
            for (char16_t c : {u'#', u';'}) {
                // The last two starts, at the length and one past it, have nothing left to scan,
                // and both sides have to say that nothing was found. For the empty text these are
                // the only starts.
                for (qsizetype from = 0; from <= length + 1; ++from) {
                    QCOMPARE(orv::player::quiz::detail::indexOfChar(text, c, from),
                             QStringView(text).indexOf(QChar(c), from));
                }
            }
        }
    }
}

QTEST_APPLESS_MAIN(TestQuizIndex)
#include "tst_quizindex.moc"
