/*
 * Checks the quiz checker in two ways: by its exact output for hand-written quizzes, and against
 * the player's own test run for random ones. The table tests write files into a new folder, call
 * runCheck() in this process and compare standard output, standard error and the exit code. The
 * random test loads a quiz through FakeTestHost, answers until the run ends and then gives the
 * same loaded quiz to checkQuiz(). The two must agree on whether the quiz fails, and on the first
 * failure, so a change to how the player reads markers has to be matched in the checker.
 */
#include "common/codec/cp932.h"
#include "common/textfile/textfile.h"
#include "player/check/checkcommand.h"
#include "player/check/quizcheck.h"
#include "player/quiz/extractfield.h"
#include "player/testrun/quizentries.h"
#include "player/testrun/testrun.h"
#include "tests/player/quizfiles.h"
#include "tests/support/faketesthost.h"

#include <QDir>
#include <QMap>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::player::check;
using orv::testsupport::FakeTestHost;

namespace {

// The lines of a quiz, each followed by CR LF, in code page 932.
QByteArray quizBytes(const QStringList& lines) {
    return orv::codec::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

// Output that ends with a line feed splits into one empty piece too many, which is dropped. Just
// one is dropped, so a stray blank line at the end still shows as a difference.
QStringList outputLines(const QByteArray& out) {
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A random quiz with the slips of hand-written ones, each kind now and then: entries left out,
// written twice or out of order, a ";" left out or written full-width, markers that only look
// like markers, values with markers inside, "#title" or "#teacher" at the very end of the file.
QString randomQuiz(QRandomGenerator& rng) {
    // bounded(100) gives 0 to 99, so chance(4) is true for 0 to 3, four times in a hundred, and
    // chance(0) never is.
    const auto chance = [&rng](int percent) { return int(rng.bounded(100)) < percent; };
    // None of the pieces holds a half-width ";", so a question or answer runs on to the ";"
    // written after it or, where that was left out, to a later one.
    static const QStringList pieces{
        QStringLiteral("a"),    QStringLiteral("答"),   QStringLiteral("；"), QStringLiteral(" "),
        QStringLiteral("\n"),   QStringLiteral("\r\n"), QStringLiteral("#"),  QStringLiteral("#1a"),
        QStringLiteral("#2q:"), QStringLiteral("：")};
    const auto value = [&] {
        // Takes 0 to 3 pieces, so empty values come up as well.
        QString v;
        for (int i = int(rng.bounded(4)); i > 0; --i)
            v += pieces[rng.bounded(pieces.size())];
        return v;
    };
    // Four quizzes in ten get no slips, the others a 4 percent chance at each place. Many quizzes
    // thus run to their end while enough of them fail; the limits on "stopped" in
    // agreesWithTheTestRun() depend on this mix.
    const int slips = chance(40) ? 0 : 4;
    QStringList entries;
    QString last; // an entry that must end the file
    // One draw may leave the entry out, the next may hold it back for the end of the file, and a
    // third may swap the marker for its look-alike. If both headers are held back, the second call
    // overwrites "last", and "#title" is missing altogether.
    const auto header = [&](const QString& marker, const QString& look) {
        if (chance(slips))
            return;
        if (chance(slips)) {
            last = marker;
            return;
        }
        // A header's value ends at its line end, so the breaks among the pieces are taken out;
        // questions, answers and messages end at ";" and keep theirs.
        entries << (chance(slips) ? look : marker) + u':' + value().remove(u'\r').remove(u'\n');
    };
    header(QStringLiteral("#title"), QStringLiteral("#Title"));
    header(QStringLiteral("#teacher"), QStringLiteral("＃teacher"));
    if (chance(30))
        entries << QStringLiteral("#mtitle:") + value().remove(u'\r').remove(u'\n');
    if (chance(30))
        entries << QStringLiteral("#mwindow:") + value() +
                       (chance(slips) ? QString() : QStringLiteral(";"));
    // One to nine questions. The loop that answers them in agreesWithTheTestRun() relies on this
    // small number.
    const int questions = 1 + int(rng.bounded(9));
    for (int n = 1; n <= questions; ++n) {
        for (const char* kind : {"q:", "a:"}) {
            if (chance(slips))
                continue;
            // For question 3 the slip gives "#03q:" in place of "#3q:", a marker that the player
            // does not know.
            const QString marker = chance(slips) ? QStringLiteral("#0%1%2").arg(n).arg(kind)
                                                 : QStringLiteral("#%1%2").arg(n).arg(kind);
            entries << marker + value() + (chance(slips) ? QString() : QStringLiteral(";"));
            if (chance(slips))
                entries << entries.last();
        }
    }
    // One swap for every eight entries: 20 entries get two, fewer than eight none. Quizzes without
    // slips are shuffled too, since order alone is no slip.
    for (int i = 0; i < entries.size() / 8; ++i)
        entries.swapItemsAt(rng.bounded(entries.size()), rng.bounded(entries.size()));
    // Unlike quizBytes(), this puts no line end after the last entry, so a header that a swap
    // moved there has none either.
    QString text = entries.join(QStringLiteral("\r\n"));
    // The held-back marker goes in bare, without ":" or a line end, after the swaps so that
    // nothing can move behind it.
    if (!last.isEmpty())
        text += QStringLiteral("\r\n") + last;
    return text;
}

} // namespace

class QuizCheckTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_folders = 0;

    // The number goes up for the life of the object, so rows and seeds can reuse the names q.orv
    // and r.orv without finding each other's files.
    QString newFolder() {
        const QString folder = m_dir.path() + QStringLiteral("/") + QString::number(++m_folders);
        QDir().mkpath(folder);
        return folder;
    }

private slots:
    void problems_data();
    void problems();
    void command_data();
    void command();
    void agreesWithTheTestRun();
};

// Each row holds a whole quiz and the whole output for it: the problems in order, then the summary
// line, on which problems() bases the exit code. Places are line and column, both counted from 1
// and in characters, not bytes.
void QuizCheckTest::problems_data() {
    QTest::addColumn<QStringList>("quiz"); // lines of q.orv
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QStringList>("output");
    const QString header = QStringLiteral("#title:T");
    const QString author = QStringLiteral("#teacher:A");

    QTest::newRow("a clean quiz") << QStringList{header, author, "#1q:Q;", "#1a:A;"} << false
                                  << QStringList{"q.orv: 1 question, 0 errors, 0 warnings"};
    // Something that is missing has no place of its own, so it is reported at 1:1.
    QTest::newRow("no title, the player's words")
        << QStringList{author, "#1q:Q;#1a:A;"} << true
        << QStringList{"q.orv:1:1: error: タイトルがありません。(#title error)",
                       "q.orv: 問題 1 問、エラー 1 件、警告 0 件"};
    QTest::newRow("no author")
        << QStringList{header, "#1q:Q;#1a:A;"} << false
        << QStringList{"q.orv:1:1: error: there is no author's name (#teacher error)",
                       "q.orv: 1 question, 1 error, 0 warnings"};
    // Questions count from 1 without a gap, so a quiz with just "#2q:" has 0 of them.
    QTest::newRow("no question 1")
        << QStringList{header, author, "#2q:Q;#2a:A;"} << true
        << QStringList{"q.orv:1:1: error: 問題データがありません。(#nq error)",
                       "q.orv: 問題 0 問、エラー 1 件、警告 0 件"};
    // The place is that of the question's marker, not of its line: three characters stand before
    // "#2q:" in the fourth line, which makes 4:4.
    QTest::newRow("every answer that is missing, at its question")
        << QStringList{header, author, "#1q:Q1;", "問題：#2q:Q2;", "#3q:Q3;", "#3a:A3;"} << false
        << QStringList{"q.orv:3:1: error: there is no answer data (#na error): question 1 has "
                       "no \"#1a\"",
                       "q.orv:4:4: error: there is no answer data (#na error): question 2 has "
                       "no \"#2a\"",
                       "q.orv: 3 questions, 2 errors, 0 warnings"};
    // No ";" follows "#2a" anywhere in the file. With a later one, the value would run on to it
    // and there would be a warning instead, as in the rows below.
    QTest::newRow("a missing \";\", the player's words")
        << QStringList{header, author, "#1q:Q1;#1a:A1;", "#2q:Q2;", "#2a:A2"} << true
        << QStringList{"q.orv:5:1: error: 「#2a」の値の後に「;」がありません。",
                       "q.orv: 問題 2 問、エラー 1 件、警告 0 件"};
    // quizBytes() does write CR LF after "#title", but the one character passed over after a
    // marker is the CR, and the LF left behind does not end the value.
    QTest::newRow("\"#title\" at the very end of the file")
        << QStringList{author, "#1q:Q;#1a:A;", "#title"} << false
        << QStringList{"q.orv:3:1: error: the value of \"#title\" has no line end after it",
                       "q.orv: 1 question, 1 error, 0 warnings"};
    QTest::newRow("a lone LF ends a line for the editor")
        << QStringList{header, "#teacher:A\nnote", "#1q:Q;"} << false
        << QStringList{"q.orv:4:1: error: there is no answer data (#na error): question 1 has "
                       "no \"#1a\"",
                       "q.orv: 1 question, 1 error, 0 warnings"};
    QTest::newRow("a gap in the numbers")
        << QStringList{header,           author,           "#1q:Q1;#1a:A1;",
                       "#2q:Q2;#2a:A2;", "#4q:Q4;#4a:A4;", "#5q:Q5;#5a:A5;"}
        << false
        << QStringList{"q.orv:5:1: warning: there is no \"#3q:\", so the test ends after "
                       "question 2: the 2 questions after the gap (from \"#4q:\") are never asked",
                       "q.orv: 2 questions, 0 errors, 1 warning"};
    QTest::newRow("an answer without its question")
        << QStringList{header, author, "#1q:Q1;#1a:A1;", "#3a:A3;"} << false
        << QStringList{"q.orv:4:1: warning: \"#3a\" is never read: there is no question 3 "
                       "(\"#3q:\")",
                       "q.orv: 1 question, 0 errors, 1 warning"};
    // Each line from the fourth on has one kind of slip, and the message names the slip and the
    // right spelling. "#2q:" never appears as such, so the summary still says one question.
    QTest::newRow("look-alikes of markers")
        << QStringList{header,    author,     "#1q:Q1;#1a:A1;", "＃2q:Q2;",    "#02q:Q2;",
                       "#2Q:Q2;", "#2 q:Q2;", "#2q：Q2;",       "#mtitle：題", "#Teacher:B"}
        << true
        << QStringList{"q.orv:4:1: warning: 「＃2q:」は印になりません（全角の「＃」）。「#2q:」と"
                       "書いてください。",
                       "q.orv:5:1: warning: 「#02q:」は印になりません（先頭の 0）。「#2q:」と書い"
                       "てください。",
                       "q.orv:6:1: warning: 「#2Q:」は印になりません（大文字）。「#2q:」と書いて"
                       "ください。",
                       "q.orv:7:1: warning: 「#2 q:」は印になりません（空白）。「#2q:」と書いて"
                       "ください。",
                       "q.orv:8:1: warning: 「#2q：」は印になりません（全角の「：」）。「#2q:」と"
                       "書いてください。",
                       "q.orv:9:1: warning: 「#mtitle：」は印になりません（全角の「：」）。"
                       "「#mtitle:」と書いてください。",
                       "q.orv:10:1: warning: 「#Teacher」は印になりません（大文字）。「#teacher」"
                       "と書いてください。",
                       "q.orv: 問題 1 問、エラー 0 件、警告 7 件"};
    // "#3 quickly" comes close to the "#2 q:" of the row above and "#0a0a0a" to a marker with a
    // leading zero, but no colon follows the letter.
    QTest::newRow("prose with a number is no look-alike")
        << QStringList{"Question #1 asks for #2 and #3 quickly; #0a0a0a is a colour", header,
                       author, "#1q:Q1;#1a:A1;"}
        << false << QStringList{"q.orv: 1 question, 0 errors, 0 warnings"};
    QTest::newRow("a marker given twice: the first wins")
        << QStringList{header, author, "#1q:Q1;", "#1a:A1;", "#1a:B1;", "#title:U"} << false
        << QStringList{"q.orv:5:1: warning: \"#1a\" is given again: only the first, at 4:1, "
                       "is read",
                       "q.orv:6:1: warning: \"#title\" is given again: only the first, at 1:1, "
                       "is read",
                       "q.orv: 1 question, 0 errors, 2 warnings"};
    // "#1q:Q1;" takes seven columns, so the marker of the empty answer is at column 8.
    QTest::newRow("an empty answer")
        << QStringList{header, author, "#1q:Q1;#1a:;"} << false
        << QStringList{"q.orv:3:8: warning: the answer \"#1a\" is empty: only an empty typed "
                       "answer is right",
                       "q.orv: 1 question, 0 errors, 1 warning"};
    // The first answer ends at the ";" after the second question. Markers are looked for in the
    // whole text, also inside values, so "#2q:" at column 8 still counts and the quiz has two
    // questions.
    QTest::newRow("a full-width \"；\" runs on into the next question")
        << QStringList{header, author, "#1q:首都は？;", "#1a:パリ；#2q:日本は？;", "#2a:東京;"}
        << true
        << QStringList{"q.orv:4:8: warning: 「#1a」（4 行 1 列）の値が「#2q:」の先まで続いてい"
                       "ます。全角の「；」では値は終わりません。「#2q:」はこの値の中から読まれま"
                       "す。",
                       "q.orv: 問題 2 問、エラー 0 件、警告 1 件"};
    // With no ";" after "Hello", the message takes in everything up to the one after "Q1".
    QTest::newRow("a message that swallows question 1")
        << QStringList{header, author, "#mwindow:Hello", "#1q:Q1;", "#1a:A1;"} << false
        << QStringList{"q.orv:4:1: warning: the value of \"#mwindow:\" at 3:1 runs on over "
                       "\"#1q:\"; \"#1q:\" is read from inside it",
                       "q.orv: 1 question, 0 errors, 1 warning"};
    QTest::newRow("a question text that holds the next answer's marker")
        << QStringList{header, author, "#1q:What is #2a?;", "#1a:x;", "#2q:Q2;", "#2a:A2;"} << false
        << QStringList{"q.orv:3:13: warning: the value of \"#1q:\" at 3:1 runs on over \"#2a\"; "
                       "\"#2a\" is read from inside it",
                       "q.orv:3:13: warning: the answer \"#2a\" is empty: only an empty typed "
                       "answer is right",
                       "q.orv:3:16: warning: the \"?\" after \"#2a\" is passed over in place of "
                       "\":\": write \"#2a:\"",
                       "q.orv:6:1: warning: \"#2a\" is given again: only the first, at 3:13, is "
                       "read",
                       "q.orv: 2 questions, 0 errors, 4 warnings"};
    // The player skips one character after a marker, whatever it is. A space or a full-width colon
    // therefore does no harm, while a second ":" becomes part of the value. The place given is
    // that of the odd character, such as column 7 after the six of "#title".
    QTest::newRow("the passed-over character")
        << QStringList{"#title 題", "#teacher", "作者",    "#1q:Q1;",
                       "#1a：A1;",  "#2q:Q2;",  "#2a::A2;"}
        << false
        << QStringList{"q.orv:1:7: warning: the \" \" after \"#title\" is passed over in place "
                       "of \":\": write \"#title:\"",
                       "q.orv:2:9: warning: \"#teacher\" ends its line, so the next line is "
                       "taken as its value (\"作者\"): write \"#teacher:\"",
                       "q.orv:5:4: warning: the \"：\" after \"#1a\" is passed over in place of "
                       "\":\": write \"#1a:\"",
                       "q.orv:7:5: warning: only one character after \"#2a\" is passed over, so "
                       "its value begins with \":\"",
                       "q.orv: 2 questions, 0 errors, 4 warnings"};
    // The place is the first character that spoils the answer: the space at column 12, the
    // full-width space at 14, the line break at 14. The last two strings of the list form a single
    // answer with CR LF inside.
    QTest::newRow("answers with spaces or a line break")
        << QStringList{header, author, "#1q:Q1;#1a: 札幌;", "#2q:Q2;#2a:仙台　;", "#3q:Q3;#3a:名古",
                       "屋;"}
        << true
        << QStringList{"q.orv:3:12: warning: 「#1a」の答えの前に空白があります。空白も答えの一部"
                       "なので、空白なしで入力すると不正解になります。",
                       "q.orv:4:14: warning: 「#2a」の答えの後に空白があります。空白も答えの一部"
                       "なので、空白なしで入力すると不正解になります。",
                       "q.orv:5:14: warning: 「#3a」の答えに改行があります。答えの入力欄は 1 行"
                       "なので、正解できません。",
                       "q.orv: 問題 3 問、エラー 0 件、警告 3 件"};
    // The value is "1", ended by the ";" at column 6. The warning stands at the second ";", column
    // 9, up to which the unread text goes.
    QTest::newRow("a half-width \";\" inside a value ends it")
        << QStringList{header, author, "#1q:1;2?;", "#1a:3;"} << false
        << QStringList{"q.orv:3:9: warning: the value of \"#1q:\" ended at the \";\" at 3:6, and "
                       "\"2?;\" after it is not read: a value cannot hold a half-width \";\" (a "
                       "full-width \"；\" is fine)",
                       "q.orv: 1 question, 0 errors, 1 warning"};
    QTest::newRow("a message title without a message")
        << QStringList{header, author, "#mtitle:Hi", "#1q:Q1;#1a:A1;"} << false
        << QStringList{"q.orv:3:1: warning: there is \"#mtitle:\" but no \"#mwindow:\": no "
                       "message is shown",
                       "q.orv: 1 question, 0 errors, 1 warning"};
}

void QuizCheckTest::problems() {
    QFETCH(QStringList, quiz);
    QFETCH(bool, japanese);
    QFETCH(QStringList, output);
    const QString folder = newFolder();
    writeBytes(folder + QStringLiteral("/q.orv"), quizBytes(quiz));
    const CheckRun run = runCheck({QStringLiteral("q.orv")}, folder, japanese);
    QCOMPARE(outputLines(run.standardOutput), output);
    QVERIFY(run.standardError.isEmpty());
    // The expected exit code is taken from the summary line: 0 when it counts no errors, however
    // many warnings there are, otherwise 1.
    QCOMPARE(run.exitCode, output.last().contains(japanese ? u"エラー 0 件" : u"0 errors") ? 0 : 1);
}

void QuizCheckTest::command_data() {
    // Files of a folder (name, then its lines; a name alone is a folder), the arguments, the
    // exit status, and the first words of each line of standard output.
    QTest::addColumn<QList<QStringList>>("files");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("output");
    QTest::addColumn<QStringList>("unread"); // names reported on standard error
    // These three stand for the outcomes of one file: nothing found, an error because "#1a" is
    // missing, and a warning because the answer is empty.
    const QStringList good{"good.orv", "#title:T", "#teacher:A", "#1q:Q;#1a:A;"};
    const QStringList bad{"bad.orv", "#title:T", "#teacher:A", "#1q:Q;"};
    const QStringList warned{"warned.orv", "#title:T", "#teacher:A", "#1q:Q;#1a:;"};

    QTest::newRow("clean: 0") << QList<QStringList>{good} << QStringList{"good.orv"} << 0
                              << QStringList{"good.orv: 1 question"} << QStringList{};
    QTest::newRow("warnings only: 0")
        << QList<QStringList>{warned} << QStringList{"warned.orv"} << 0
        << QStringList{"warned.orv:3:", "warned.orv: 1 question"} << QStringList{};
    QTest::newRow("an error in one of two: 1")
        << QList<QStringList>{good, bad} << QStringList{"good.orv", "bad.orv"} << 1
        << QStringList{"good.orv: 1 question", "bad.orv:3:1: error", "bad.orv: 1 question"}
        << QStringList{};
    // Status 2 wins over the 1 that the error in bad.orv would give, and the unreadable file has
    // no line on standard output.
    QTest::newRow("a file that cannot be read: 2, the others checked")
        << QList<QStringList>{bad} << QStringList{"gone.orv", "bad.orv"} << 2
        << QStringList{"bad.orv:3:1: error", "bad.orv: 1 question"} << QStringList{"gone.orv"};
    // The folder comes first in the list so that it exists when its files are written. b.orv is
    // written before a.ORV but reported after it, the suffix counts in either case, and the hidden
    // file is left out. b.orv lacks both author and question 1, hence two errors at 1:1.
    QTest::newRow("a folder: every .orv in it by name, nothing else")
        << QList<QStringList>{{"quizzes"},
                              {"quizzes/b.orv", "#title:T"},
                              {"quizzes/a.ORV", "#title:T", "#teacher:A", "#1q:Q;#1a:A;"},
                              {"quizzes/notes.txt", "#1q:"},
                              {"quizzes/.hidden.orv", "x"}}
        << QStringList{"quizzes"} << 1
        << QStringList{"quizzes/a.ORV: 1 question", "quizzes/b.orv:1:1: error",
                       "quizzes/b.orv:1:1: error", "quizzes/b.orv: 0 questions"}
        << QStringList{};
    // The name is printed as it was given, with its slash, and finding nothing to check is no
    // error.
    QTest::newRow("a folder without quizzes")
        << QList<QStringList>{{"empty"}} << QStringList{"empty/"} << 0
        << QStringList{"empty/: no quiz files (.orv)"} << QStringList{};
}

void QuizCheckTest::command() {
    QFETCH(QList<QStringList>, files);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, output);
    QFETCH(QStringList, unread);
    const QString folder = newFolder();
    for (const QStringList& file : files) {
        // A list of one string is a folder, so a quiz file in the table needs at least one line
        // after its name.
        if (file.size() == 1)
            QVERIFY(QDir(folder).mkpath(file.first()));
        else
            writeBytes(folder + u'/' + file.first(), quizBytes(file.mid(1)));
    }
    const CheckRun run = runCheck(arguments, folder, false);
    QCOMPARE(run.exitCode, status);
    const QStringList lines = outputLines(run.standardOutput);
    // QCOMPARE leaves the function when the sizes differ, so output[i] below stays in range.
    QCOMPARE(lines.size(), output.size());
    // Beginnings are enough here, as problems() compares the full wording.
    for (qsizetype i = 0; i < lines.size(); ++i)
        QVERIFY2(lines[i].startsWith(output[i]), qPrintable(lines[i]));
    // A file that cannot be read: its name and the reason that ReadTextFile gives.
    QStringList expected;
    for (const QString& name : unread) {
        // The reason is fetched by reading the same missing file instead of being written out
        // here, so the test does not depend on its wording.
        const auto read = orv::textfile::ReadTextFile(folder + u'/' + name);
        QVERIFY(!read);
        expected << name + QStringLiteral(": error: cannot read the quiz file: ") +
                        read.failure().reason;
    }
    QCOMPARE(outputLines(run.standardError), expected);
}

// For random quizzes, the check has an error exactly when a test run that answers every
// question stops with a format failure, and its first error is that failure, at the same
// marker.
void QuizCheckTest::agreesWithTheTestRun() {
    int stopped = 0;
    QMap<QString, int> kinds; // the failures met, a missing terminator by its kind
    // The seeds are fixed, so each run meets the same 300 quizzes, and the seed in a failure
    // message brings the quiz back.
    for (quint32 seed = 1; seed <= 300; ++seed) {
        QRandomGenerator rng(seed);
        const QString quiz = randomQuiz(rng);
        FakeTestHost host;
        host.folder = newFolder();
        host.file = QStringLiteral("r.orv");
        writeBytes(host.folder + QStringLiteral("/r.orv"), orv::codec::encode(quiz));

        orv::player::testrun::loadQuiz(host);
        // A fault in the headers can end the run while the quiz is loading; a test must not be
        // started after that.
        if (host.ends == 0)
            orv::player::testrun::startTest(host);
        // The limit is for a run that does not end: with nine questions at most, 100 answers are
        // more than enough. Whether "a" is right does not matter, since a wrong answer is no
        // format failure.
        for (int i = 0; host.ends == 0 && i < 100; ++i) {
            host.typed = QStringLiteral("a");
            orv::player::testrun::answer(host);
        }
        QVERIFY2(host.ends == 1 && !host.boxes.isEmpty(), qPrintable(quiz));
        const orv::testsupport::Box& last = host.boxes.last();
        // The title of the last message box tells a format failure from a normal end.
        const bool failed = last.title == orv::player::testrun::headerErrorTitle() ||
                            last.title == orv::player::testrun::mainErrorTitle();
        stopped += failed;
        // A text such as 「#2a」の値の後に… names its marker first. Cutting it at the first 」 makes the
        // same failure at "#2a" and "#3q" one kind; other texts are kept whole.
        if (failed)
            ++kinds[last.text.contains(u'「') ? last.text.section(u'」', 1) : last.text];

        const QuizReport report = checkQuiz(host.quiz);
        // The run stops at its first failure while the check goes on, so just the first error can
        // be compared, and warnings before it are skipped.
        const auto error =
            std::find_if(report.problems.begin(), report.problems.end(),
                         [](const Problem& p) { return p.severity == Severity::Error; });
        const QByteArray what = QStringLiteral("seed %1, the run ended with %2: %3")
                                    .arg(seed)
                                    .arg(last.text, quiz)
                                    .toUtf8();
        QVERIFY2((error != report.problems.end()) == failed, what.constData());
        // A run that did not fail must have closed with the normal final message, so no third way
        // of ending slips through. The "continue" is needed too: "error" is the end of the list
        // here and must not be read.
        if (!failed) {
            QCOMPARE(last.text, QStringLiteral("テストは以上で終了です。成績表を生成します。"));
            continue;
        }
        QVERIFY2(error->playerText == last.text, what.constData());
        // This text is the same for every question, so the marker is compared as well, made from
        // the question number that the box showed.
        if (last.text == orv::player::testrun::noAnswerText())
            QCOMPARE(error->marker, orv::player::quiz::answerMarker(last.numberShown));
    }
    // Quizzes that run to the end and every kind of format failure were met.
    QVERIFY2(stopped > 50 && stopped < 250, qPrintable(QString::number(stopped)));
    QCOMPARE(kinds.keys().size(), 6); // no title, no author, no question 1, no answer, no ";",
                                      // no line end
}

// No application object is created, so the code that these tests reach must work without one.
QTEST_APPLESS_MAIN(QuizCheckTest)
#include "tst_quizcheck.moc"
