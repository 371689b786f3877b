/*
 * Drives loadQuiz, startTest and answer on a host that records their effects, and checks the
 * boxes, question number, failures and report text and file they leave. A test writes its quiz
 * into a folder of its own, loads it, starts it, and then sets the typed text and calls answer
 * until host.ends is no longer 0. Expected file bytes are made with orv::codec::encode, as quiz
 * and report are both stored in code page 932. For random quizzes a second, simpler calculation of
 * the same steps runs beside the real one, and the two are compared after each answer.
 */
#include "common/codec/cp932.h"
#include "common/codec/fold.h"
#include "player/quiz/extractfield.h"
#include "player/testrun/testrun.h"
#include "tests/player/quizfiles.h"
#include "tests/support/faketesthost.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using orv::core::Failure;
using orv::player::testrun::TestHost;
using orv::testsupport::Box;
using orv::testsupport::FakeTestHost;

namespace {

// The report puts this break before each new line, so its text in memory ends without one; the
// comparisons with the file therefore add one more at the end.
const QString kCrLf = QStringLiteral("\r\n");

// A quiz with title, author and the given body, stored in code page 932.
QString quizWith(const QString& body) {
    // The result is still text: callers pass it through orv::codec::encode before it goes to a
    // file. Both header lines are complete, so a load gets past them and an error comes from the
    // body.
    return QStringLiteral("#title:T\r\n#teacher:A\r\n") + body;
}

// Answer as plain steps on texts: the question number read from its decimal text, each value
// searched for from the start of the quiz text, the report put together with "+". What the test
// run gives must be exactly this.
struct PlainRun {
    // The random test fills these fields by position, in this order, so a field moved or added
    // here has to be matched there.
    QString quiz, report, number = QStringLiteral("1"), question;
    QStringList boxes;
    bool ended = false;

    // Does what one press of Answer should do: finds the right answer, adds the result line, then
    // moves to the next question or ends.
    void answer(const QString& typed) {
        using namespace orv::player::quiz;
        // The number is kept as text and parsed anew for each search, so nothing but the text
        // carries over between answers.
        const qint64 n = number.toLongLong();
        const Field right =
            ExtractField(quiz, answerMarker(n), answerOffset(n), Terminator::Semicolon);
        // This check comes before the report or the number changes, so a quiz without the answer
        // leaves both as they were.
        if (right.kind != Field::Found) {
            end(right.kind == Field::Absent
                    ? QStringLiteral("解答データがありません。(#na error)")
                    : QStringLiteral("「#%1a」の値の後に「;」がありません。").arg(n));
            return;
        }
        // Only the typed text is folded, as the stored answer already has the code page's
        // characters: a typed 1〜2 becomes 1～2 and then equals a stored 1～2. A wrong answer's line
        // quotes the stored answer, not the typed one.
        report = report + kCrLf + QStringLiteral("No.") + QString::number(n) +
                 (orv::codec::foldToCodePage(typed) == right.value
                      ? QStringLiteral(":正解")
                      : QStringLiteral(":不正解。答えは、") + right.value);
        // The number moves on before the next question is looked for. If that question lacks its
        // ";", the number stays there: after question 1 it is 2 and the box names #2q:.
        number = QString::number(n + 1);
        const qint64 m = number.toLongLong();
        const Field next =
            ExtractField(quiz, questionMarker(m), questionOffset(m), Terminator::Semicolon);
        if (next.kind == Field::Unterminated) {
            end(QStringLiteral("「#%1q:」の値の後に「;」がありません。").arg(m));
        } else if (next.kind == Field::Absent) {
            // Steps back to the last question answered: after question 2 of two, the number goes
            // to 3, #3q: is not found, and it returns to 2 before the closing box.
            number = QString::number(m - 1);
            report = report + kCrLf + QStringLiteral("以上");
            end(QStringLiteral("テストは以上で終了です。成績表を生成します。"));
        } else {
            question = next.value;
        }
    }
    // Keeps only the box's text; titles and styles are checked by the tests with fixed quizzes.
    void end(const QString& box) {
        boxes << box;
        ended = true;
    }
};

// A quiz of up to 120 questions with the slips of hand-written ones: entries left out, written
// twice or out of order, markers inside values, values over lines, a missing ";", characters
// that an input method types otherwise.
QString randomQuiz(QRandomGenerator& rng) {
    // The draw is 0 to 99, so chance(3) holds for 0, 1 and 2, and chance(0) never holds.
    const auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };
    // No piece contains a ";", so the only one in an entry is the terminator added below. The
    // pieces #1a and #2q: put markers inside values, where a search from the start of the text can
    // meet them before the real entry.
    static const QStringList pieces{
        QStringLiteral("a"),    QStringLiteral("答"), QStringLiteral("～"),
        QStringLiteral("－"),   QStringLiteral("\\"), QStringLiteral(" "),
        QStringLiteral("\r\n"), QStringLiteral("#"),  QStringLiteral("#1a"),
        QStringLiteral("#2q:"), QStringLiteral("7"),  QStringLiteral("Ａ")};
    // Joins none to three pieces. An empty value is wanted too, since an empty answer is a valid
    // one that empty input matches.
    const auto value = [&] {
        QString v;
        for (int i = int(rng.bounded(4)); i > 0; --i) {
            v += pieces[rng.bounded(pieces.size())];
        }
        return v;
    };
    // One quiz in five has 90 to 119 questions, so that many of them pass from two-digit to
    // three-digit numbers; the others have 1 to 12.
    const int questions = chance(20) ? 90 + int(rng.bounded(30)) : 1 + int(rng.bounded(12));
    // Half of the quizzes are written without a slip, so that their tests run to the end.
    const int slips = chance(50) ? 0 : 3;
    QStringList entries;
    for (int n = 1; n <= questions; ++n) {
        for (const char* kind : {"q:", "a:"}) {
            if (chance(slips)) {
                continue;
            }
            // The number goes in first and the three texts together after it, so question 3 gives
            // #3q:, its value and then the ";", which a slip leaves out.
            entries << QStringLiteral("#%1%2%3%4")
                           .arg(n)
                           .arg(QLatin1String(kind), value(),
                                chance(slips) ? QString() : QStringLiteral(";"));
            if (chance(slips)) {
                entries << entries.last();
            }
        }
    }
    // Swaps one pair for every ten entries, in quizzes without slips as well. Fewer than ten
    // entries give no swap, so bounded is not called with a size of 0.
    for (int i = 0; i < entries.size() / 10; ++i) {
        entries.swapItemsAt(rng.bounded(entries.size()), rng.bounded(entries.size()));
    }
    // The header is written without slips and outside the shuffling, so a random quiz that ends
    // early does so because of its questions or answers.
    return QStringLiteral("#title:T\r\n#teacher:A\r\n") + entries.join(kCrLf) + kCrLf;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share only the temporary directory and the folder counter.
class TestRunTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A host on a fresh quiz file in its own folder.
    FakeTestHost hostOn(const QString& name, const QByteArray& bytes) {
        // The counter rises with each call, also between the rows of one test, so no host finds a
        // quiz or report left by an earlier one. The folder has to exist before the quiz can be
        // written into it.
        const QString folder = m_dir.path() + QLatin1Char('/') + QString::number(++m_folders);
        QDir().mkpath(folder);
        writeBytes(folder + QLatin1Char('/') + name, bytes);
        FakeTestHost host;
        host.folder = folder;
        host.file = name;
        return host;
    }
    int m_folders = 0;

private slots:
    // Plays the documentation's sample from load to report, with one right answer and one that is
    // wrong only by its case.
    void workedExampleGivesTheReportBytes() {
        FakeTestHost host = hostOn(QStringLiteral("capitals.orv"), kWorkedExample);
        // An older, longer report of the same quiz is replaced.
        writeBytes(host.folder + QStringLiteral("/capitals.orv.txt"), QByteArray(400, 'x'));

        orv::player::testrun::loadQuiz(host);
        QCOMPARE(host.titleText, QStringLiteral("World capitals"));
        QCOMPARE(host.authorText, QStringLiteral("Geography club"));
        QCOMPARE(host.quiz, QString::fromLatin1(kWorkedExample));
        // Loading shows the title and author but no question; the first one appears with
        // startTest.
        QCOMPARE(host.question, QString());

        orv::player::testrun::startTest(host);
        QCOMPARE(host.boxes.size(), 1);
        // The message's value runs to its ";", so the line break inside it is kept and the ";" is
        // dropped.
        QCOMPARE(host.boxes[0].text, QStringLiteral("Type each answer in English.\r\nGood luck!"));
        QCOMPARE(host.boxes[0].title, QStringLiteral("Before you start"));
        QCOMPARE(host.boxes[0].style, 0);
        QCOMPARE(host.question, QStringLiteral("What is the capital of France?"));
        QCOMPARE(host.number, qint64(1));

        host.typed = QStringLiteral("Paris");
        orv::player::testrun::answer(host);
        // Answering empties the input field, which is why the tests set typed again before each
        // answer that needs a text.
        QCOMPARE(host.typed, QString());
        QCOMPARE(host.number, qint64(2));
        QCOMPARE(host.question, QStringLiteral("What is the capital of Japan?"));
        QCOMPARE(host.ends, 0);

        // The stored answer is Tokyo. Case counts in the comparison, so this gives the
        // wrong-answer line.
        host.typed = QStringLiteral("tokyo");
        orv::player::testrun::answer(host);
        QCOMPARE(host.boxes.size(), 2);
        QCOMPARE(host.boxes[1].text,
                 QStringLiteral("テストは以上で終了です。成績表を生成します。"));
        QCOMPARE(host.boxes[1].title, QStringLiteral("テスト終了"));
        QCOMPARE(host.boxes[1].style, 0);
        // The number shown with the closing box is that of the last question, 2, although question
        // 3 was looked for.
        QCOMPARE(host.boxes[1].numberShown, qint64(2));
        QCOMPARE(host.ends, 1);
        QVERIFY(host.failures.isEmpty());

        // The 400 old bytes are more than the report needs, so writing over them without
        // truncating would leave x bytes at the end. Comparing as hex keeps a mismatch in the code
        // page bytes readable.
        QCOMPARE(readBytes(host.folder + QStringLiteral("/capitals.orv.txt")).toHex(),
                 kWorkedExampleReport.toHex());
    }

    // The column answers says how far a row gets: -1 stops after the load, 0 after the start, and
    // a higher number is the answer at which the error must come. With load false the quiz never
    // reaches the host.
    void formatErrorsEndWithoutReport_data() {
        QTest::addColumn<QString>("quiz");
        QTest::addColumn<bool>("load");
        QTest::addColumn<int>("answers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        // The box title tells the stage: this one belongs to errors found by loadQuiz, the next to
        // those found by startTest or answer.
        const QString header = QStringLiteral("ヘッダ部読みこみエラー");
        const QString main = QStringLiteral("メイン部読みこみエラー");
        QTest::newRow("no title") << QStringLiteral("#teacher:A\r\n#1q:Q;#1a:x;") << true << -1
                                  << QStringLiteral("タイトルがありません。(#title error)")
                                  << header;
        QTest::newRow("no teacher")
            << QStringLiteral("#title:T\r\n#1q:Q;#1a:x;") << true << -1
            << QStringLiteral("作者名がありません。(#teacher error)") << header;
        QTest::newRow("no first question")
            << quizWith(QStringLiteral("#2q:Q;#1a:x;")) << true << 0
            << QStringLiteral("問題データがありません。(#nq error)") << main;
        QTest::newRow("start with nothing loaded")
            << QString() << false << 0 << QStringLiteral("問題データがありません。(#nq error)")
            << main;
        QTest::newRow("no answer") << quizWith(QStringLiteral("#1q:Q;")) << true << 1
                                   << QStringLiteral("解答データがありません。(#na error)") << main;
        // The first answer is marked and #2q is shown; only the second answer finds that #2a is
        // missing.
        QTest::newRow("no answer to the second")
            << quizWith(QStringLiteral("#1q:Q;#1a:x;#2q:R;")) << true << 2
            << QStringLiteral("解答データがありません。(#na error)") << main;
        // The marker is the last thing in the text, with no line break after it, so this is a
        // value without an end and not a missing title.
        QTest::newRow("title at the very end")
            << QStringLiteral("#teacher:A\r\n#title") << true << -1
            << QStringLiteral("「#title」の値の後に改行がありません。") << header;
        QTest::newRow("teacher at the very end")
            << QStringLiteral("#title:T\r\n#teacher") << true << -1
            << QStringLiteral("「#teacher」の値の後に改行がありません。") << header;
        // The message stands last because a ";" anywhere after it would end its value. The next
        // three rows put their open entry last for the same reason.
        QTest::newRow("message without ;")
            << quizWith(QStringLiteral("#1q:Q;#1a:x;#mwindow:hello")) << true << 0
            << QStringLiteral("「#mwindow:」の値の後に「;」がありません。") << main;
        QTest::newRow("question without ;")
            << quizWith(QStringLiteral("#1a:x;#1q:Q")) << true << 0
            << QStringLiteral("「#1q:」の値の後に「;」がありません。") << main;
        QTest::newRow("answer without ;")
            << quizWith(QStringLiteral("#1q:Q;#2q:R;#1a:x")) << true << 1
            << QStringLiteral("「#1a」の値の後に「;」がありません。") << main;
        // Here answer raises the error, not startTest: question 1 is marked first, and then the
        // search for question 2 finds no ";".
        QTest::newRow("next question without ;")
            << quizWith(QStringLiteral("#1q:Q;#1a:x;#2q:R")) << true << 1
            << QStringLiteral("「#2q:」の値の後に「;」がありません。") << main;
    }

    // Every format error is one style 0 box, then the end; no step runs after it and an older
    // report of the quiz stays as it was.
    void formatErrorsEndWithoutReport() {
        QFETCH(QString, quiz);
        QFETCH(bool, load);
        QFETCH(int, answers);
        QFETCH(QString, text);
        QFETCH(QString, title);

        FakeTestHost host = hostOn(QStringLiteral("q.orv"), orv::codec::encode(quiz));
        const QString oldReport = host.folder + QStringLiteral("/q.orv.txt");
        writeBytes(oldReport, "old report\r\n");

        if (load) {
            orv::player::testrun::loadQuiz(host);
        }
        // The checks of host.ends keep a later step from running after the end. An error that
        // comes too early therefore shows as a wrong box text below.
        if (answers >= 0 && host.ends == 0) {
            orv::player::testrun::startTest(host);
        }
        for (int i = 0; i < answers && host.ends == 0; ++i) {
            host.typed = QStringLiteral("x");
            orv::player::testrun::answer(host);
        }

        QCOMPARE(host.ends, 1);
        QVERIFY(!host.boxes.isEmpty());
        QCOMPARE(host.boxes.last().text, text);
        QCOMPARE(host.boxes.last().title, title);
        QCOMPARE(host.boxes.last().style, 0);
        QVERIFY(host.failures.isEmpty());
        // The old bytes are unchanged, so the error path neither wrote nor emptied the report
        // file.
        QCOMPARE(readBytes(oldReport), QByteArray("old report\r\n"));
    }

    // Shows how far a load gets before each header error, by what it has already set on the host.
    void headerErrorsStopTheLoad() {
        FakeTestHost noTitle = hostOn(QStringLiteral("a.orv"), "#teacher:A\r\n");
        orv::player::testrun::loadQuiz(noTitle);
        // The file does have an author, but the missing title stops the load before the author or
        // the report is set.
        QCOMPARE(noTitle.authorText, QString());
        QCOMPARE(noTitle.report, QString());

        // The title is shown before the author is found missing.
        FakeTestHost noTeacher = hostOn(QStringLiteral("b.orv"), "#title:T\r\n");
        orv::player::testrun::loadQuiz(noTeacher);
        QCOMPARE(noTeacher.titleText, QStringLiteral("T"));
        // The report is built up as the header is read, so it already holds the file name and the
        // title but not the author's part.
        QCOMPARE(noTeacher.report, QStringLiteral("問題ファイルb.orvの成績\r\nタイトル：T"));
    }

    // A missing answer must leave no half-made result: the report text and the number stay the
    // same, and no report file appears.
    void missingAnswerRecordsNothing() {
        FakeTestHost host = hostOn(QStringLiteral("q.orv"), "#title:T\r\n#teacher:A\r\n#1q:Q;");
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        const QString before = host.report;
        host.typed = QStringLiteral("x");
        orv::player::testrun::answer(host);
        QCOMPARE(host.report, before);
        QCOMPARE(host.number, qint64(1));
        QVERIFY(!QFile::exists(host.folder + QStringLiteral("/q.orv.txt")));
    }

    void authorsMessage_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("box"); // text, title; empty for no box

        // A title by itself opens no box; only #mwindow: does.
        QTest::newRow("title without message") << QStringLiteral("#mtitle:Hi\r\n") << QStringList();
        QTest::newRow("message without title")
            << QStringLiteral("#mwindow:Hello;")
            << QStringList{QStringLiteral("Hello"), QStringLiteral("作者よりメッセージ")};
        // The two markers may come in either order, as each is found by its own search.
        QTest::newRow("both, message over lines")
            << QStringLiteral("#mwindow:一行目\r\n二行目;\r\n#mtitle:ようこそ\r\n")
            << QStringList{QStringLiteral("一行目\r\n二行目"), QStringLiteral("ようこそ")};
        // An empty message still opens a box, since a marker that is present with an empty value
        // differs from one that is absent.
        QTest::newRow("empty message")
            << QStringLiteral("#mwindow:;")
            << QStringList{QString(), QStringLiteral("作者よりメッセージ")};
    }

    void authorsMessage() {
        QFETCH(QString, body);
        QFETCH(QStringList, box);

        // A first question is added after each body, so startTest can go on past the message and
        // show it without ending.
        FakeTestHost host = hostOn(QStringLiteral("m.orv"),
                                   orv::codec::encode(quizWith(body + QStringLiteral("#1q:Q1;"))));
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        QCOMPARE(host.ends, 0);
        QCOMPARE(host.question, QStringLiteral("Q1"));
        if (box.isEmpty()) {
            QVERIFY(host.boxes.isEmpty());
        } else {
            QCOMPARE(host.boxes.size(), 1);
            QCOMPARE(host.boxes[0].text, box[0]);
            QCOMPARE(host.boxes[0].title, box[1]);
            QCOMPARE(host.boxes[0].style, 0);
        }
    }

    // The right text goes through the quiz file, while typed is given to the host as it stands.
    // Rows marked true from the wave dash on show which characters folding joins; the false ones
    // show what it must keep apart.
    void marking_data() {
        QTest::addColumn<QString>("right"); // as stored in the file
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("correct");

        QTest::newRow("same") << QStringLiteral("Paris") << QStringLiteral("Paris") << true;
        QTest::newRow("case") << QStringLiteral("Paris") << QStringLiteral("paris") << false;
        // Folding does not change widths, so a full-width letter or half-width katakana is not
        // equal to the usual form.
        QTest::newRow("full-width letter")
            << QStringLiteral("Paris") << QStringLiteral("Ｐaris") << false;
        QTest::newRow("half-width katakana")
            << QStringLiteral("パリ") << QStringLiteral("ﾊﾟﾘ") << false;
        QTest::newRow("space before")
            << QStringLiteral("Paris") << QStringLiteral(" Paris") << false;
        QTest::newRow("space after")
            << QStringLiteral("Paris") << QStringLiteral("Paris ") << false;
        QTest::newRow("stored with a space")
            << QStringLiteral(" Paris") << QStringLiteral("Paris") << false;
        // The quiz then holds #1a:;, whose value is found and empty, so empty input is right.
        QTest::newRow("empty answer, empty input") << QString() << QString() << true;
        QTest::newRow("empty answer, some input") << QString() << QStringLiteral("a") << false;
        QTest::newRow("answer over two lines")
            << QStringLiteral("a\r\nb") << QStringLiteral("ab") << false;
        // Input methods type the JIS forms of these; the file holds the code page's.
        QTest::newRow("wave dash") << QStringLiteral("1～2") << QStringLiteral("1〜2") << true;
        QTest::newRow("minus") << QStringLiteral("－5") << QStringLiteral("−5") << true;
        QTest::newRow("double vertical line")
            << QStringLiteral("a∥b") << QStringLiteral("a‖b") << true;
        QTest::newRow("em dash") << QStringLiteral("―") << QStringLiteral("—") << true;
        QTest::newRow("cent, pound, not")
            << QStringLiteral("￠￡￢") << QStringLiteral("¢£¬") << true;
        // The code page form of the typed yen sign is the backslash, so 100¥ is compared as 100\.
        QTest::newRow("yen sign") << QStringLiteral("100\\") << QStringLiteral("100¥") << true;
        QTest::newRow("overline") << QStringLiteral("~") << QStringLiteral("‾") << true;
        QTest::newRow("folded form typed directly")
            << QStringLiteral("1～2") << QStringLiteral("1～2") << true;
        // The ASCII tilde is a character of its own in the code page, so it is not turned into the
        // full-width form.
        QTest::newRow("tilde is not a wave dash")
            << QStringLiteral("1～2") << QStringLiteral("1~2") << false;
    }

    // The result line follows the comparison; the grade report holds it.
    void marking() {
        QFETCH(QString, right);
        QFETCH(QString, typed);
        QFETCH(bool, correct);

        FakeTestHost host = hostOn(QStringLiteral("k.orv"),
                                   orv::codec::encode(quizWith(QStringLiteral("#1q:Q;\r\n#1a:") +
                                                               right + QStringLiteral(";\r\n"))));
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        host.typed = typed;
        orv::player::testrun::answer(host);

        // The wrong-answer line quotes the answer as the file holds it, whatever was typed.
        const QString line =
            correct ? QStringLiteral("No.1:正解") : QStringLiteral("No.1:不正解。答えは、") + right;
        QCOMPARE(host.report,
                 QStringLiteral("問題ファイルk.orvの成績\r\nタイトル：T　作者名：A\r\n") + line +
                     QStringLiteral("\r\n以上"));
        // The file is the report text with one more line break, encoded.
        QCOMPARE(readBytes(host.folder + QStringLiteral("/k.orv.txt")),
                 orv::codec::encode(host.report + kCrLf));
    }

    // Numbers past 9 and past 99 read their own markers; the label counts numerically.
    void longQuiz() {
        // Each %1 in the pattern is replaced by the same number, so one arg call fills both
        // markers and both values of an entry.
        QString body;
        for (int n = 1; n <= 101; ++n) {
            body += QStringLiteral("#%1q:問%1;\r\n#%1a:答%1;\r\n").arg(n);
        }
        FakeTestHost host = hostOn(QStringLiteral("long.orv"), orv::codec::encode(quizWith(body)));
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        for (int n = 1; n <= 101; ++n) {
            QCOMPARE(host.number, qint64(n));
            QCOMPARE(host.question, QStringLiteral("問%1").arg(n));
            // Only question 10 is answered wrongly, so the lines on both sides of the step to two
            // digits can be told apart.
            host.typed = n == 10 ? QStringLiteral("違う") : QStringLiteral("答%1").arg(n);
            orv::player::testrun::answer(host);
        }
        QCOMPARE(host.ends, 1);
        QCOMPARE(host.boxes.last().numberShown, qint64(101));
        const QStringList lines = host.report.split(kCrLf);
        // Two header lines, 101 results and the closing line make 104. The result of question n is
        // therefore at index 2 + n - 1, which puts No.9 at 2 + 8.
        QCOMPARE(lines.size(), 2 + 101 + 1);
        QCOMPARE(lines[2 + 8], QStringLiteral("No.9:正解"));
        QCOMPARE(lines[2 + 9], QStringLiteral("No.10:不正解。答えは、答10"));
        QCOMPARE(lines[2 + 99], QStringLiteral("No.100:正解"));
        QCOMPARE(lines[2 + 100], QStringLiteral("No.101:正解"));
    }

    // A host whose index is not of its quiz text (one that never takes the index, or one of
    // an earlier quiz) still gets every value of the text it holds.
    void indexOfAnotherTextIsNotUsed_data() {
        QTest::addColumn<bool>("keepsIndex");
        QTest::newRow("host keeps no index") << false;
        QTest::newRow("index of an earlier quiz") << true;
    }
    void indexOfAnotherTextIsNotUsed() {
        QFETCH(bool, keepsIndex);
        // With keeps false it drops each index it is given. With keeps true it takes the first and
        // refuses later ones, so after a second load it holds the second text beside the first
        // quiz's index.
        struct ForgetfulHost : FakeTestHost {
            bool keeps = false;
            void setQuizIndex(orv::player::quiz::QuizIndex i) override {
                if (keeps && index.text().isEmpty()) {
                    index = std::move(i);
                }
            }
        };
        FakeTestHost made = hostOn(QStringLiteral("first.orv"),
                                   orv::codec::encode(quizWith(QStringLiteral("#1q:一;#1a:1;"))));
        ForgetfulHost host;
        // hostOn returns a plain FakeTestHost, so only that part is assigned here; keeps is set
        // separately below.
        static_cast<FakeTestHost&>(host) = made;
        host.keeps = keepsIndex;
        orv::player::testrun::loadQuiz(host);
        // The title, the questions and the answers all differ from the first quiz, so values read
        // through the old index would show up as wrong texts.
        writeBytes(host.folder + QStringLiteral("/second.orv"),
                   orv::codec::encode(QStringLiteral("#title:二つ目\r\n#teacher:B\r\n") +
                                      QStringLiteral("#1q:first;#1a:x;#2q:second;#2a:y;")));
        host.file = QStringLiteral("second.orv");
        orv::player::testrun::loadQuiz(host);
        QCOMPARE(host.titleText, QStringLiteral("二つ目"));
        // Checks the setup itself: the host has an index only in the row that keeps one, and that
        // index was taken at the first load.
        QCOMPARE(host.index.text().isEmpty(), !keepsIndex);
        orv::player::testrun::startTest(host);
        QCOMPARE(host.question, QStringLiteral("first"));
        host.typed = QStringLiteral("x");
        orv::player::testrun::answer(host);
        QCOMPARE(host.question, QStringLiteral("second"));
        host.typed = QStringLiteral("y");
        orv::player::testrun::answer(host);
        QCOMPARE(host.ends, 1);
        QVERIFY(host.report.endsWith(QStringLiteral("No.1:正解\r\nNo.2:正解\r\n以上")));
    }

    // Random quizzes answered with random answers: after every Answer the report, the number,
    // the question shown and the boxes are what the plain steps give, and so is the report file.
    void answersAgreeWithThePlainSteps() {
        // The fixed seed makes the random sequence the same on each run, so a failing quiz can be
        // met again.
        QRandomGenerator rng(3141);
        for (int i = 0; i < 150; ++i) {
            const QString quiz = randomQuiz(rng);
            FakeTestHost host = hostOn(QStringLiteral("r.orv"), orv::codec::encode(quiz));
            orv::player::testrun::loadQuiz(host);
            orv::player::testrun::startTest(host);
            if (host.ends != 0) {
                continue; // no question 1 to answer
            }
            // Starts from the host's state after startTest, with the quiz text as the host decoded
            // it, so only the steps of answer are compared here.
            PlainRun plain{host.quiz,     host.report, QString::number(host.number),
                           host.question, {},          false};
            const QString context = QStringLiteral("quiz %1:\n%2").arg(i).arg(quiz.left(1500));
            while (host.ends == 0) {
                const qint64 n = plain.number.toLongLong();
                const orv::player::quiz::Field right = orv::player::quiz::ExtractField(
                    host.quiz, orv::player::quiz::answerMarker(n),
                    orv::player::quiz::answerOffset(n), orv::player::quiz::Terminator::Semicolon);
                QString typed = rng.bounded(2) ? right.value : QStringLiteral("違う");
                // About one time in three the full-width tildes are replaced by the wave dash an
                // input method gives; folding has to undo this, so a right answer stays right.
                if (rng.bounded(3) == 0) {
                    typed.replace(QStringLiteral("～"), QStringLiteral("〜")); // as typed
                }
                host.typed = typed;
                // Remembers where this answer's boxes begin, so that those from startTest are left
                // out of the comparison.
                const qsizetype boxesBefore = host.boxes.size();
                orv::player::testrun::answer(host);
                plain.answer(typed);
                // A mismatch prints the number of the quiz and its first 1500 characters, as the
                // report by itself would not show which entry caused it.
                QVERIFY2(host.report == plain.report, qPrintable(context));
                QCOMPARE(QString::number(host.number), plain.number);
                QCOMPARE(host.question, plain.question);
                QCOMPARE(host.ends, plain.ended ? 1 : 0);
                QStringList shown;
                for (qsizetype b = boxesBefore; b < host.boxes.size(); ++b) {
                    shown << host.boxes[b].text;
                }
                QCOMPARE(shown, plain.boxes);
                // Emptied so that the next round again compares only the boxes of a single answer.
                plain.boxes.clear();
            }
            const QString written = host.folder + QStringLiteral("/r.orv.txt");
            // There is a last box here, because the plain run adds one when it ends and the lists
            // have just been compared. Only the closing message goes with a written file; after a
            // format error there must be none.
            if (host.boxes.last().text.startsWith(QStringLiteral("テストは以上"))) {
                QCOMPARE(readBytes(written), orv::codec::encode(plain.report + kCrLf));
            } else {
                QVERIFY(!QFile::exists(written));
            }
        }
    }

    // Question 3 is missing, so the test counts as finished after question 2 and question 4 is
    // never reached. Nothing is typed, so both answers are wrong.
    void gapEndsTheTest() {
        FakeTestHost host = hostOn(
            QStringLiteral("g.orv"),
            orv::codec::encode(quizWith(QStringLiteral("#1q:A;#1a:a;#2q:B;#2a:b;#4q:D;#4a:d;"))));
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        orv::player::testrun::answer(host);
        QCOMPARE(host.ends, 0);
        orv::player::testrun::answer(host);
        QCOMPARE(host.ends, 1);
        QCOMPARE(host.number, qint64(2));
        QVERIFY(host.report.endsWith(QStringLiteral("No.2:不正解。答えは、b\r\n以上")));
    }

    // Loads a second quiz over the first and checks that text, header, report and input all belong
    // to the second, with nothing added to the old report.
    void secondLoadReplacesTheFirst() {
        FakeTestHost host =
            hostOn(QStringLiteral("one.orv"), "#title:One\r\n#teacher:First\r\n#1q:Q1;");
        orv::player::testrun::loadQuiz(host);
        host.typed = QStringLiteral("typed");
        writeBytes(host.folder + QStringLiteral("/two.orv"),
                   orv::codec::encode(QStringLiteral("#title:二つ目\r\n#teacher:作者\r\n")));
        host.file = QStringLiteral("two.orv");
        orv::player::testrun::loadQuiz(host);

        QCOMPARE(host.titleText, QStringLiteral("二つ目"));
        QCOMPARE(host.authorText, QStringLiteral("作者"));
        QCOMPARE(host.quiz, QStringLiteral("#title:二つ目\r\n#teacher:作者\r\n"));
        QCOMPARE(host.report,
                 QStringLiteral("問題ファイルtwo.orvの成績\r\nタイトル：二つ目　作者名：作者"));
        QCOMPARE(host.typed, QString());
        QCOMPARE(host.number, qint64(1));
        QCOMPARE(host.ends, 0);
    }

    // A file that cannot be read is reported with its path; the previous quiz stays.
    void unreadableFileKeepsThePreviousQuiz() {
        FakeTestHost host = hostOn(QStringLiteral("one.orv"), "#title:One\r\n#teacher:First\r\n");
        orv::player::testrun::loadQuiz(host);
        // The copy holds the state of the good load, against which the failed one is compared
        // field by field.
        const FakeTestHost before = host;
        host.file = QStringLiteral("gone.orv");
        orv::player::testrun::loadQuiz(host);

        QCOMPARE(host.failures.size(), 1);
        QCOMPARE(host.failures[0].first.path, host.folder + QStringLiteral("/gone.orv"));
        QVERIFY(!host.failures[0].first.what.isEmpty());
        QVERIFY(!host.failures[0].first.reason.isEmpty());
        // A file that cannot be read does not end the program, unlike a format error.
        QCOMPARE(host.ends, 0);
        QCOMPARE(host.quiz, before.quiz);
        QCOMPARE(host.titleText, before.titleText);
        QCOMPARE(host.authorText, before.authorText);
        QCOMPARE(host.report, before.report);
    }

    // The report's place is read when it is written: after a change of folder, which leaves no
    // selection, the report is ".txt" in the new folder.
    void reportPathIsReadAtTheEnd() {
        FakeTestHost host =
            hostOn(QStringLiteral("p.orv"), "#title:T\r\n#teacher:A\r\n#1q:Q;#1a:x;");
        orv::player::testrun::loadQuiz(host);
        const QString first = host.folder;
        host.folder = m_dir.path() + QStringLiteral("/moved");
        QDir().mkpath(host.folder);
        // With no file selected, the path is the folder, a slash, an empty name and .txt. The
        // report's first line still names p.orv, because it was put together at the load.
        host.file.clear();
        orv::player::testrun::startTest(host);
        host.typed = QStringLiteral("x");
        orv::player::testrun::answer(host);

        QCOMPARE(
            readBytes(host.folder + QStringLiteral("/.txt")),
            orv::codec::encode(QStringLiteral(
                "問題ファイルp.orvの成績\r\nタイトル：T　作者名：A\r\nNo.1:正解\r\n以上\r\n")));
        // The folder the quiz was loaded from gets no report.
        QVERIFY(!QFile::exists(first + QStringLiteral("/p.orv.txt")));
    }

    // A report that cannot be written is reported with its path, reason and the whole report
    // text, so the results can still be copied; then the program ends.
    void unwritableReportGivesTheResults() {
        FakeTestHost host =
            hostOn(QStringLiteral("w.orv"), "#title:T\r\n#teacher:A\r\n#1q:Q;#1a:x;");
        const QString path = host.folder + QStringLiteral("/w.orv.txt");
        // A directory already holds the report's name, so opening it for writing as a file fails.
        QVERIFY(QDir().mkdir(path)); // a folder where the file should go
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        orv::player::testrun::answer(host);

        QCOMPARE(host.failures.size(), 1);
        QCOMPARE(host.failures[0].first.path, path);
        QVERIFY(!host.failures[0].first.reason.isEmpty());
        // The text passed on is the report as kept in memory, without the final line break the
        // file would have had. The line is a wrong one because nothing was typed.
        QCOMPARE(host.failures[0].second,
                 QStringLiteral("問題ファイルw.orvの成績\r\nタイトル：T　作者名：A\r\n"
                                "No.1:不正解。答えは、x\r\n以上"));
        QCOMPARE(host.ends, 1);
    }

    // A folder that the panel knows to be gone (its drive went away, leaving the bare mount
    // point) is not written into: the report is given as one that cannot be written.
    void reportIsNotWrittenIntoAFolderWhoseDriveWentAway() {
        FakeTestHost host =
            hostOn(QStringLiteral("g.orv"), "#title:T\r\n#teacher:A\r\n#1q:Q;#1a:x;");
        orv::player::testrun::loadQuiz(host);
        orv::player::testrun::startTest(host);
        // The problem is set only after the load and the start, so it can affect nothing but the
        // writing of the report.
        host.problem = QStringLiteral("ドライブがありません。");
        host.typed = QStringLiteral("x");
        orv::player::testrun::answer(host);

        const QString path = host.folder + QStringLiteral("/g.orv.txt");
        // The folder is really there and could be written to, so a missing file shows that the
        // panel's word stopped the write.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(host.failures.size(), 1);
        QCOMPARE(host.failures[0].first.path, path);
        // The reason in the failure is the panel's own text, passed on unchanged.
        QCOMPARE(host.failures[0].first.reason, host.problem);
        QCOMPARE(host.failures[0].second,
                 QStringLiteral("問題ファイルg.orvの成績\r\nタイトル：T　作者名：A\r\n"
                                "No.1:正解\r\n以上"));
        QCOMPARE(host.ends, 1);
    }
};

// Runs the tests without creating an application object, as they need no event loop. The moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestRunTest)
#include "tst_testrun.moc"
