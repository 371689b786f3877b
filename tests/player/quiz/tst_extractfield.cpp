/*
 * Checks how ExtractField() finds one field of a quiz text: it looks for the first occurrence of a
 * marker, steps a given offset from the marker's start to the value, and reads up to a CR LF or a
 * semicolon. The positions in a Field count from 1, as the worked example pins down on one fixed
 * text. The other rows cover short, broken and misleading texts by kind and value, and the last
 * two tests tie the marker and offset helpers to question numbers of one to five digits.
 */
#include "player/quiz/extractfield.h"

#include <QTest>

using namespace orv::player::quiz;
using namespace Qt::StringLiterals;

// Both types travel through test data columns, which store values by meta type. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(orv::player::quiz::Terminator)
Q_DECLARE_METATYPE(orv::player::quiz::Field::Kind)

namespace {

// The last line gets its CR LF too, so a title there still has a terminator after its value.
QString lines(const QStringList& list) {
    QString text;
    for (const QString& line : list) {
        text += line + u"\r\n"_s;
    }
    return text;
}

// workedExample_data() holds positions counted in this text, so a change to the length of one line
// shifts the numbers of the rows for it and for what follows.
const QString& exampleQuiz() {
    static const QString text = lines({
        u"Sample quiz for the player"_s,
        u"#title:World capitals"_s,
        u"#teacher:Geography club"_s,
        u"#mtitle:Before you start"_s,
        u"#mwindow:Type each answer in English."_s,
        u"Good luck!;"_s,
        u"#1q:What is the capital of France?;"_s,
        u"#1a:Paris;"_s,
        u"#2q:What is the capital of Japan?;"_s,
        u"#2a:Tokyo;"_s,
    });
    return text;
}

constexpr auto CrLf = Terminator::CrLf;
constexpr auto Semicolon = Terminator::Semicolon;

} // namespace

class TestExtractField : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with _data added, so
    // the names have to stay paired.
    void workedExample_data();
    void workedExample();
    void cases_data();
    void cases();
    void markers_data();
    void markers();
    void questionsFrom100On();
};

void TestExtractField::workedExample_data() {
    QTest::addColumn<QString>("marker");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<Terminator>("terminator");
    QTest::addColumn<qsizetype>("markerAt");
    QTest::addColumn<qsizetype>("valueStart");
    QTest::addColumn<qsizetype>("terminatorAt");
    QTest::addColumn<QString>("value");

    // The first line has 26 characters and its CR LF two, so the marker is at 29. Offset 7 covers
    // the six characters of "#title" and the colon: the value starts at 29 + 7 = 36, and its 14
    // characters put the CR at 50.
    QTest::newRow("#title") << u"#title"_s << qsizetype(7) << CrLf << qsizetype(29) << qsizetype(36)
                            << qsizetype(50) << u"World capitals"_s;
    QTest::newRow("#teacher") << u"#teacher"_s << qsizetype(9) << CrLf << qsizetype(52)
                              << qsizetype(61) << qsizetype(75) << u"Geography club"_s;
    // This marker holds its colon, so the offset equals its length of 8. For "#title" and
    // "#teacher" the offset is the length plus one.
    QTest::newRow("#mtitle:") << u"#mtitle:"_s << qsizetype(8) << CrLf << qsizetype(77)
                              << qsizetype(85) << qsizetype(101) << u"Before you start"_s;
    // A semicolon value keeps the line break inside it: 28 characters, CR LF and 10 more make 40,
    // and 112 + 40 = 152.
    QTest::newRow("#mwindow:") << u"#mwindow:"_s << qsizetype(9) << Semicolon << qsizetype(103)
                               << qsizetype(112) << qsizetype(152)
                               << u"Type each answer in English.\r\nGood luck!"_s;
    QTest::newRow("#1q:") << questionMarker(1) << questionOffset(1) << Semicolon << qsizetype(155)
                          << qsizetype(159) << qsizetype(189)
                          << u"What is the capital of France?"_s;
    // "#1a" is one character shorter than "#1q:", yet both offsets are 4, because the answer's
    // offset also steps over the colon that its marker leaves out.
    QTest::newRow("#1a") << answerMarker(1) << answerOffset(1) << Semicolon << qsizetype(192)
                         << qsizetype(196) << qsizetype(201) << u"Paris"_s;
    QTest::newRow("#2q:") << questionMarker(2) << questionOffset(2) << Semicolon << qsizetype(204)
                          << qsizetype(208) << qsizetype(237) << u"What is the capital of Japan?"_s;
    QTest::newRow("#2a") << answerMarker(2) << answerOffset(2) << Semicolon << qsizetype(240)
                         << qsizetype(244) << qsizetype(249) << u"Tokyo"_s;
}

void TestExtractField::workedExample() {
    QFETCH(QString, marker);
    QFETCH(qsizetype, offset);
    QFETCH(Terminator, terminator);
    QFETCH(qsizetype, markerAt);
    QFETCH(qsizetype, valueStart);
    QFETCH(qsizetype, terminatorAt);
    QFETCH(QString, value);

    const Field field = ExtractField(exampleQuiz(), marker, offset, terminator);
    QCOMPARE(field.kind, Field::Found);
    QCOMPARE(field.markerAt, markerAt);
    QCOMPARE(field.valueStart, valueStart);
    QCOMPARE(field.terminatorAt, terminatorAt);
    QCOMPARE(field.value, value);
    // terminatorAt is the position of the terminator itself, so the difference is the value's
    // length with nothing to add or take off: 201 - 196 = 5 for "Paris".
    QCOMPARE(field.value.size(), terminatorAt - valueStart);
}

void TestExtractField::cases_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<qsizetype>("offset");
    QTest::addColumn<Terminator>("terminator");
    QTest::addColumn<Field::Kind>("kind");
    QTest::addColumn<QString>("value");

    QTest::newRow("#3q: of the worked example is absent")
        << exampleQuiz() << questionMarker(3) << questionOffset(3) << Semicolon << Field::Absent
        << QString();
    // The offset grows with the digits: "#12a" has four characters and the colon makes five. With
    // the one-digit offset of 4 the value would begin with the colon.
    QTest::newRow("#12a: with offset 5")
        << lines({u"#12a:42;"_s}) << answerMarker(12) << answerOffset(12) << Semicolon
        << Field::Found << u"42"_s;
    QTest::newRow("#9a: with offset 4") << lines({u"#9a:42;"_s}) << answerMarker(9)
                                        << answerOffset(9) << Semicolon << Field::Found << u"42"_s;
    QTest::newRow("#title: then the line end, empty title")
        << lines({u"#title:"_s, u"x"_s}) << u"#title"_s << qsizetype(7) << CrLf << Field::Found
        << QString();
    QTest::newRow("#1q:; empty question")
        << lines({u"#1q:;"_s}) << questionMarker(1) << questionOffset(1) << Semicolon
        << Field::Found << QString();
    // The offset steps over one character whatever it is. Here that is the CR at 7, so the value
    // starts at the LF at 8, and the search from there passes on to the CR LF after the next line.
    QTest::newRow("#title then the line end takes the next line")
        << lines({u"#title"_s, u"Next line"_s}) << u"#title"_s << qsizetype(7) << CrLf
        << Field::Found << u"\nNext line"_s;
    // The text has 14 characters and the marker is at 7, so the value starts at 14, on the last
    // LF. No whole CR LF is left from there, and an unterminated field has an empty value.
    QTest::newRow("#title at the end of the last line has no terminator")
        << lines({u"note"_s, u"#title"_s}) << u"#title"_s << qsizetype(7) << CrLf
        << Field::Unterminated << QString();
    QTest::newRow("leading space stays")
        << lines({u"#1a: Paris;"_s}) << answerMarker(1) << answerOffset(1) << Semicolon
        << Field::Found << u" Paris"_s;
    QTest::newRow("trailing space stays")
        << lines({u"#1a:Paris ;"_s}) << answerMarker(1) << answerOffset(1) << Semicolon
        << Field::Found << u"Paris "_s;
    // The full-width colon is a single UTF-16 unit, so the offset steps over it just as it does
    // over ":".
    QTest::newRow("#title with a full-width colon")
        << lines({u"#title\uFF1A\u4E16\u754C\u306E\u9996\u90FD"_s}) << u"#title"_s << qsizetype(7)
        << CrLf << Field::Found << u"\u4E16\u754C\u306E\u9996\u90FD"_s;
    // Here the colon is part of the marker and has to match exactly, unlike the one after "#title"
    // in the row above.
    QTest::newRow("#mtitle with a full-width colon is not #mtitle:")
        << lines({u"#mtitle\uFF1AHello"_s}) << u"#mtitle:"_s << qsizetype(8) << CrLf
        << Field::Absent << QString();
    QTest::newRow("#Title is not #title") << lines({u"#Title:x"_s}) << u"#title"_s << qsizetype(7)
                                          << CrLf << Field::Absent << QString();
    QTest::newRow("full-width # is not #") << lines({u"\uFF03title:x"_s}) << u"#title"_s
                                           << qsizetype(7) << CrLf << Field::Absent << QString();
    // The search knows nothing of entries, so the quoted "#2a" is taken, the space after it is
    // stepped over as if it were the colon, and the question's own ";" ends the value.
    QTest::newRow("#2a inside an earlier question wins")
        << lines({u"#2q:What does #2a mean?;"_s, u"#2a:answer;"_s}) << answerMarker(2)
        << answerOffset(2) << Semicolon << Field::Found << u"mean?"_s;
    QTest::newRow("the first of two entries wins")
        << lines({u"#title:first"_s, u"#title:second"_s}) << u"#title"_s << qsizetype(7) << CrLf
        << Field::Found << u"first"_s;
    QTest::newRow("an entry within a line")
        << lines({u"note #1q:Q1; more #1a:A1; end"_s}) << answerMarker(1) << answerOffset(1)
        << Semicolon << Field::Found << u"A1"_s;
    QTest::newRow("a ';' value runs over lines")
        << lines({u"#1q:one"_s, u"two;"_s}) << questionMarker(1) << questionOffset(1) << Semicolon
        << Field::Found << u"one\r\ntwo"_s;
    QTest::newRow("a CR LF value may hold ';'") << lines({u"#teacher:a;b"_s}) << u"#teacher"_s
                                                << qsizetype(9) << CrLf << Field::Found << u"a;b"_s;
    // A missing number is absent even when a higher one follows; the search does not move on to
    // "#4q:".
    QTest::newRow("#4q: after a gap")
        << lines({u"#1q:a;#2q:b;#4q:d;"_s}) << questionMarker(3) << questionOffset(3) << Semicolon
        << Field::Absent << QString();
    QTest::newRow("#1q: without any ';' after it")
        << lines({u"#1q:Where is the end?"_s, u"#1a:no"_s}) << questionMarker(1)
        << questionOffset(1) << Semicolon << Field::Unterminated << QString();
    // The terminator is looked for from the value's start on, so the ";" at 1 is not seen.
    QTest::newRow("a ';' before the marker does not count")
        << lines({u";#1q:open"_s}) << questionMarker(1) << questionOffset(1) << Semicolon
        << Field::Unterminated << QString();
    // The text has 3 characters and the value would start at 1 + 4 = 5. The marker was found, so
    // the field is unterminated rather than absent.
    QTest::newRow("the value would start past the end")
        << u"#1a"_s << answerMarker(1) << answerOffset(1) << Semicolon << Field::Unterminated
        << QString();
    QTest::newRow("empty quiz text")
        << QString() << u"#title"_s << qsizetype(7) << CrLf << Field::Absent << QString();
}

void TestExtractField::cases() {
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(qsizetype, offset);
    QFETCH(Terminator, terminator);
    QFETCH(Field::Kind, kind);
    QFETCH(QString, value);

    const Field field = ExtractField(text, marker, offset, terminator);
    QCOMPARE(field.kind, kind);
    QCOMPARE(field.value, value);
    // An unterminated field still has to report its marker and where its value starts. indexOf()
    // counts from 0 and markerAt from 1, hence the one added.
    if (kind != Field::Absent) {
        QCOMPARE(field.markerAt, text.indexOf(marker) + 1);
        QCOMPARE(field.valueStart, field.markerAt + offset);
    }
}

void TestExtractField::markers_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("question");
    QTest::addColumn<qsizetype>("questionAt");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<qsizetype>("answerAt");

    // Both offsets are the number of digits plus three, for "#", the letter and the colon: 1 + 3 =
    // 4 here and 5 + 3 = 8 for 12345. The rows 9, 10, 99 and 100 stand on either side of a step in
    // length.
    QTest::newRow("1") << qint64(1) << u"#1q:"_s << qsizetype(4) << u"#1a"_s << qsizetype(4);
    QTest::newRow("7") << qint64(7) << u"#7q:"_s << qsizetype(4) << u"#7a"_s << qsizetype(4);
    QTest::newRow("9") << qint64(9) << u"#9q:"_s << qsizetype(4) << u"#9a"_s << qsizetype(4);
    QTest::newRow("10") << qint64(10) << u"#10q:"_s << qsizetype(5) << u"#10a"_s << qsizetype(5);
    QTest::newRow("99") << qint64(99) << u"#99q:"_s << qsizetype(5) << u"#99a"_s << qsizetype(5);
    QTest::newRow("100") << qint64(100) << u"#100q:"_s << qsizetype(6) << u"#100a"_s
                         << qsizetype(6);
    QTest::newRow("12345") << qint64(12345) << u"#12345q:"_s << qsizetype(8) << u"#12345a"_s
                           << qsizetype(8);
}

void TestExtractField::markers() {
    QFETCH(qint64, n);
    QFETCH(QString, question);
    QFETCH(qsizetype, questionAt);
    QFETCH(QString, answer);
    QFETCH(qsizetype, answerAt);
    QCOMPARE(questionMarker(n), question);
    QCOMPARE(questionOffset(n), questionAt);
    QCOMPARE(answerMarker(n), answer);
    QCOMPARE(answerOffset(n), answerAt);
}

// Goes over the step from two to three digits with the helpers and the search together. The last
// answer has a space in place of its colon, which the offset of 6 steps over, so its value is
// still "A101".
void TestExtractField::questionsFrom100On() {
    const QString text = lines(
        {u"#99q:Q99;#99a:A99;"_s, u"#100q:Q100;"_s, u"#100a:A100;"_s, u"#101q:Q101;#101a A101;"_s});
    for (qint64 n : {99, 100, 101}) {
        const Field q = ExtractField(text, questionMarker(n), questionOffset(n), Semicolon);
        const Field a = ExtractField(text, answerMarker(n), answerOffset(n), Semicolon);
        QCOMPARE(q.value, u"Q"_s + QString::number(n));
        QCOMPARE(a.value, u"A"_s + QString::number(n));
    }
}

QTEST_APPLESS_MAIN(TestExtractField)
#include "tst_extractfield.moc"
