/*
 * Checks how the command line of the player and of the editor turns into an Outcome: start with a
 * file, check files, or exit with text and a code. Each function ending in _data fills a table,
 * and the slot of the same name runs once for each row of it. Most tests hand parse() the
 * arguments and a current folder as plain text; early() and check() go through
 * parseBeforeDisplay(), which also accepts Qt's own options. The last test works on real files and
 * changes the current folder of the whole process, so it has to put that back before anything can
 * fail.
 */
#include "common/cli/commandline.h"
#include "common/textfile/diskpath.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

using orv::cli::Outcome;

Q_DECLARE_METATYPE(Outcome::Kind)

class tst_CommandLine : public QObject {
    Q_OBJECT
private slots:
    void files_data();
    void files();
    void answers_data();
    void answers();
    void misuse_data();
    void misuse();
    void early_data();
    void early();
    void locale_data();
    void locale();
    void check_data();
    void check();
    void bothPrograms();
    void namesOnDisk_data();
    void namesOnDisk();
};

namespace {
// Given to parse() as the current folder. Relative names are resolved against this text, so the
// expected paths in the tables begin with it or with its parent.
const QString kFolder = QStringLiteral("/home/user/quizzes");
// The version rows expect this number back, so the two have to change together.
const orv::cli::Program kPlayer = orv::cli::player(QStringLiteral("1.11.0"));
} // namespace

void tst_CommandLine::files_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    // Without arguments the outcome is still Start, and the empty file name says that there is
    // nothing to load.
    QTest::newRow("none: start as always") << QStringList{} << QString();
    QTest::newRow("relative to the current folder")
        << QStringList{"kenchou.orv"} << QStringLiteral("/home/user/quizzes/kenchou.orv");
    // From /home/user/quizzes the ".." drops "quizzes" and the "." disappears, which leaves
    // /home/user/other/a.orv.
    QTest::newRow("relative upward, cleaned")
        << QStringList{"../other/./a.orv"} << QStringLiteral("/home/user/other/a.orv");
    QTest::newRow("absolute") << QStringList{"/srv/test/日本語.orv"}
                              << QStringLiteral("/srv/test/日本語.orv");
    // The two dashes end the options and are not a name themselves: "-odd.orv" is the one file,
    // where "-x" without them is refused in misuse_data().
    QTest::newRow("after --, a name that begins with a dash")
        << QStringList{"--", "-odd.orv"} << QStringLiteral("/home/user/quizzes/-odd.orv");
    QTest::newRow("a name with spaces")
        << QStringList{"my quiz.orv"} << QStringLiteral("/home/user/quizzes/my quiz.orv");
}

void tst_CommandLine::files() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    // The language may change only the wording of messages. A start prints none, so both languages
    // must give the same outcome.
    for (const bool ja : {false, true}) {
        const Outcome o = orv::cli::parse(kPlayer, arguments, ja, kFolder);
        QCOMPARE(o.kind, Outcome::Kind::Start);
        QCOMPARE(o.file, file);
        QVERIFY(o.standardOutput.isEmpty());
        QVERIFY(o.standardError.isEmpty());
    }
}

void tst_CommandLine::answers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("--help, English")
        << QStringList{"--help"} << false << "Usage: orvello [options] [QUIZ-FILE]";
    QTest::newRow("-h, Japanese") << QStringList{"-h"} << true
                                  << QStringLiteral("使い方: orvello [オプション] [問題ファイル]");
    // With the file alone this would be a start; the option turns it into an exit although it
    // comes second.
    QTest::newRow("--help wins over a file")
        << QStringList{"a.orv", "--help"} << false << "Usage: orvello [options] [QUIZ-FILE]";
    QTest::newRow("--version, English")
        << QStringList{"--version"} << false << "orvello version 1.11.0";
    QTest::newRow("-v, Japanese") << QStringList{"-v"} << true
                                  << QStringLiteral("orvello バージョン 1.11.0");
}

void tst_CommandLine::answers() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, japanese);
    QFETCH(QString, firstLine);
    const Outcome o = orv::cli::parse(kPlayer, arguments, japanese, kFolder);
    QCOMPARE(o.kind, Outcome::Kind::Exit);
    QCOMPARE(o.exitCode, 0);
    QVERIFY(o.standardError.isEmpty());
    QVERIFY(o.standardOutput.endsWith(QLatin1Char('\n')));
    // Takes the text before the first line end. For the version rows this is the entire answer,
    // for the help rows only the usage line.
    QCOMPARE(o.standardOutput.section(QLatin1Char('\n'), 0, 0), firstLine);
    // The expected line itself tells the help rows from the version rows, which have no options to
    // explain.
    if (firstLine.contains(QStringLiteral("使い方")) || firstLine.startsWith("Usage")) {
        // Both options are explained, in the locale's language.
        QVERIFY(o.standardOutput.contains(QStringLiteral("--help")));
        QVERIFY(o.standardOutput.contains(QStringLiteral("--version")));
        QVERIFY(o.standardOutput.contains(QStringLiteral("orvello --check")));
        // The phrase occurs only in the Japanese help. Comparing with the flag tests both
        // directions: present when japanese is true, absent when it is false.
        QCOMPARE(o.standardOutput.contains(QStringLiteral("終了します")), japanese);
    }
}

void tst_CommandLine::misuse_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("japanese");
    QTest::addColumn<QString>("reason");
    QTest::newRow("unknown long option")
        << QStringList{"--bogus"} << false << "orvello: unknown option '--bogus'";
    QTest::newRow("unknown short option, Japanese")
        << QStringList{"-x", "a.orv"} << true
        << QStringLiteral("orvello: 「-x」というオプションはありません。");
    QTest::newRow("two files") << QStringList{"a.orv", "b.orv"} << false
                               << "orvello: only one file can be given";
    // An empty argument differs from no argument: the latter starts the program, this one is
    // refused.
    QTest::newRow("an empty name")
        << QStringList{""} << true << QStringLiteral("orvello: ファイル名が空です。");
    QTest::newRow("--check without a file")
        << QStringList{"--check"} << false << "orvello: --check needs a quiz file or a folder";
    // One empty name refuses the whole call, even though "a.orv" before it would do.
    QTest::newRow("--check with an empty name") << QStringList{"-c", "a.orv", ""} << true
                                                << QStringLiteral("orvello: ファイル名が空です。");
}

void tst_CommandLine::misuse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, japanese);
    QFETCH(QString, reason);
    const Outcome o = orv::cli::parse(kPlayer, arguments, japanese, kFolder);
    QCOMPARE(o.kind, Outcome::Kind::Exit);
    // Misuse exits with 2 and a requested answer with 0, so a calling script can tell them apart.
    QCOMPARE(o.exitCode, 2);
    QVERIFY(o.standardOutput.isEmpty()); // all of it goes to standard error
    QCOMPARE(o.standardError.section(QLatin1Char('\n'), 0, 0), reason);
    // The usage follows the reason, so that the user sees what the program takes.
    const Outcome helpText = orv::cli::parse(kPlayer, {"--help"}, japanese, kFolder);
    // Compares with the real --help output, so the two texts cannot drift apart. The line end in
    // front ensures that the usage begins on a line of its own.
    QVERIFY(o.standardError.endsWith(QLatin1Char('\n') + helpText.standardOutput));
    QVERIFY(o.file.isEmpty());
}

void tst_CommandLine::early_data() {
    // The arguments as main() has them, Qt's own options still among them.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("ours"); // what parse() is given of them
    QTest::newRow("nothing") << QStringList{} << QStringList{};
    QTest::newRow("a file") << QStringList{"a.orv"} << QStringList{"a.orv"};
    // An option that takes a value takes the next argument with it, otherwise "offscreen" would be
    // left over as a quiz file.
    QTest::newRow("Qt's option with its value")
        << QStringList{"-platform", "offscreen"} << QStringList{};
    QTest::newRow("help among Qt's options")
        << QStringList{"-platform", "offscreen", "--help"} << QStringList{"--help"};
    // "-v" is the value of "-style" here and must go with it. If it stayed, parse() would print
    // the version instead of opening a.orv.
    QTest::newRow("two dashes, a value that looks like an option")
        << QStringList{"--display", ":1", "-style", "-v", "a.orv"} << QStringList{"a.orv"};
    // A value joined by = leaves the next argument alone, and "-reverse" has none. Taking one too
    // many here would swallow the following option or the file.
    QTest::newRow("values after =, options alone")
        << QStringList{"-style=fusion", "--stylesheet=x.qss", "-reverse", "-qmljsdebugger=port:1",
                       "a.orv"}
        << QStringList{"a.orv"};
    QTest::newRow("an unknown option stays ours")
        << QStringList{"-platform", "xcb", "--bogus"} << QStringList{"--bogus"};
    // Nothing follows the option, so it is dropped by itself and the search for its value must not
    // run past the end of the list.
    QTest::newRow("a value option at the end")
        << QStringList{"a.orv", "-platform"} << QStringList{"a.orv"};
    // The two dashes are kept as well, because parse() needs them to read the rest as names.
    QTest::newRow("after --, everything is ours")
        << QStringList{"--", "-platform", "--help"} << QStringList{"--", "-platform", "--help"};
}

void tst_CommandLine::early() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, ours);
    // Checks the filter on its own first, so that the expected list is known to be what parse()
    // gets below.
    QCOMPARE(orv::cli::withoutQtOptions(arguments), ours);
    for (const bool ja : {false, true}) {
        // The full list through parseBeforeDisplay() must come out like the filtered list through
        // parse(), in both languages and down to the printed text.
        const Outcome before = orv::cli::parseBeforeDisplay(kPlayer, arguments, ja, kFolder);
        const Outcome after = orv::cli::parse(kPlayer, ours, ja, kFolder);
        QCOMPARE(before.kind, after.kind);
        QCOMPARE(before.exitCode, after.exitCode);
        QCOMPARE(before.standardOutput, after.standardOutput);
        QCOMPARE(before.standardError, after.standardError);
        QCOMPARE(before.file, after.file);
    }
}

void tst_CommandLine::locale_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("japanese");
    QTest::newRow("ja_JP") << "ja_JP" << true;
    QTest::newRow("ja") << "ja" << true;
    QTest::newRow("en_US") << "en_US" << false;
    QTest::newRow("C") << "C" << false;
    // The language decides, not the script: a locale that also writes kanji gets English.
    QTest::newRow("zh_TW (kanji, not Japanese)") << "zh_TW" << false;
}

void tst_CommandLine::locale() {
    QFETCH(QString, name);
    QFETCH(bool, japanese);
    QCOMPARE(orv::cli::prefersJapanese(QLocale(name)), japanese);
}

void tst_CommandLine::check_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("checked"); // as given, in order
    // Names to check stay as typed. "../quizzes/" keeps its dots and its slash, where a file to
    // start with is made absolute and cleaned.
    QTest::newRow("--check, files and folders")
        << QStringList{"--check", "a.orv", "../quizzes/", "b"}
        << QStringList{"a.orv", "../quizzes/", "b"};
    QTest::newRow("-c after the files") << QStringList{"a.orv", "-c"} << QStringList{"a.orv"};
    QTest::newRow("among Qt's options")
        << QStringList{"-platform", "xcb", "-c", "日本語.orv"} << QStringList{"日本語.orv"};
    QTest::newRow("a name that begins with a dash, after --")
        << QStringList{"-c", "--", "-odd.orv"} << QStringList{"-odd.orv"};
}

void tst_CommandLine::check() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, checked);
    // Uses the entry that accepts Qt's options, since one of the rows has "-platform xcb" before
    // the -c.
    const Outcome o = orv::cli::parseBeforeDisplay(kPlayer, arguments, false, kFolder);
    QCOMPARE(o.kind, Outcome::Kind::Check);
    QCOMPARE(o.checked, checked);
    QVERIFY(o.standardOutput.isEmpty() && o.standardError.isEmpty());
    // The editor has no --check.
    const Outcome kardo = orv::cli::parse(orv::cli::editor(QStringLiteral("1.0.0")),
                                          {"--check", "a.orv"}, false, kFolder);
    QCOMPARE(kardo.kind, Outcome::Kind::Exit);
    QCOMPARE(kardo.exitCode, 2);
}

void tst_CommandLine::bothPrograms() {
    const orv::cli::Program kardo = orv::cli::editor(QStringLiteral("1.0.0"));
    const Outcome v = orv::cli::parse(kardo, {"--version"}, false, kFolder);
    QCOMPARE(v.standardOutput, QStringLiteral("kardo version 1.0.0\n"));
    const Outcome h = orv::cli::parse(kardo, {"--help"}, true, kFolder);
    // The usage names the editor's argument ファイル, where the player's says 問題ファイル: name and wording
    // come from the Program that is passed in.
    QVERIFY(h.standardOutput.startsWith(QStringLiteral("使い方: kardo [オプション] [ファイル]\n")));
    QVERIFY(!h.standardOutput.contains(QStringLiteral("--check")));
    const Outcome open = orv::cli::parse(kardo, {"notes.txt"}, true, kFolder);
    QCOMPARE(open.file, QStringLiteral("/home/user/quizzes/notes.txt"));
}

namespace {
// Neither name is valid UTF-8, as both begin with a byte that can only continue a character there.
// Reading them as UTF-8 would lose the bytes needed to find the file.
const QByteArray kCodePageFolder = QByteArray::fromHex("8E9197BF");        // 資料
const QByteArray kCodePageQuiz = QByteArray::fromHex("96E291E8") + ".orv"; // 問題.orv
} // namespace

void tst_CommandLine::namesOnDisk_data() {
    // Bytes as the shell hands them over; "@" stands for the temporary folder. The program
    // starts in "@/資料" written in code page 932, and every file named exists.
    QTest::addColumn<QList<QByteArray>>("arguments");
    QTest::addColumn<QByteArray>("file"); // the bytes on disk that the file must name
    const QByteArray folder = "@/" + kCodePageFolder;
    QTest::newRow("plain ASCII, relative") << QList<QByteArray>{"quiz.orv"} << folder + "/quiz.orv";
    QTest::newRow("Japanese in UTF-8, relative") << QList<QByteArray>{u"都道府県.orv"_qs.toUtf8()}
                                                 << folder + "/" + u"都道府県.orv"_qs.toUtf8();
    QTest::newRow("code page 932, relative")
        << QList<QByteArray>{kCodePageQuiz} << folder + "/" + kCodePageQuiz;
    QTest::newRow("code page 932, absolute")
        << QList<QByteArray>{folder + "/" + kCodePageQuiz} << folder + "/" + kCodePageQuiz;
    // The second byte of this character is 5C, the ASCII backslash. Code that took it for a
    // separator or an escape would break the name.
    QTest::newRow("code page 932 with the trail byte 5C")
        << QList<QByteArray>{QByteArray::fromHex("955C") + ".orv"}
        << folder + "/" + QByteArray::fromHex("955C") + ".orv";
    // FD and FF occur in no UTF-8 text and start no pair in code page 932, yet the name must come
    // back byte for byte.
    QTest::newRow("bytes that are no character")
        << QList<QByteArray>{QByteArray::fromHex("41FDFF42") + ".orv"}
        << folder + "/" + QByteArray::fromHex("41FDFF42") + ".orv";
    // The step upward has to remove the whole folder name 資料, so "@/資料/../問題.orv" becomes
    // "@/問題.orv".
    QTest::newRow("upward out of a code page 932 folder")
        << QList<QByteArray>{"../" + kCodePageQuiz} << "@/" + kCodePageQuiz;
    QTest::newRow("after --, a code page 932 name that begins with a dash")
        << QList<QByteArray>{"--", "-" + kCodePageQuiz} << folder + "/-" + kCodePageQuiz;
}

// From the bytes of main()'s argv to the file on disk, as the programs' main() goes.
void tst_CommandLine::namesOnDisk() {
    QFETCH(QList<QByteArray>, arguments);
    QFETCH(QByteArray, file);
    const orv::testsupport::RawNamesFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray& root = dir.path();
    // Takes the bytes by value because replace() changes them in place; the rows keep their "@".
    const auto resolve = [&root](QByteArray bytes) { return bytes.replace("@", root); };
    file = resolve(file);
    const QByteArray start = resolve("@/" + kCodePageFolder);
    // The system calls take the bytes as they are, without a conversion of the name in between.
    // The folder comes first because most rows put their file in it.
    QCOMPARE(::mkdir(start.constData(), 0755), 0);
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    std::vector<QByteArray> storage{"orvello"};
    for (const QByteArray& a : arguments)
        storage.push_back(resolve(a));
    // Holds pointers into storage, which therefore has to stay alive and unchanged until the
    // arguments are read. The references are not const because argv needs writable characters.
    std::vector<char*> argv;
    for (QByteArray& a : storage)
        argv.push_back(a.data());
    // As in main(), a null pointer ends the array and is not counted: the count passed below is
    // storage.size().
    argv.push_back(nullptr);

    const QString before = QDir::currentPath();
    QCOMPARE(::chdir(start.constData()), 0);
    // Has to be read while the process is in the code page 932 folder, since that path is what
    // relative names are joined to.
    const QString current = orv::textfile::currentFolder();
    const Outcome o = orv::cli::parse(
        kPlayer, orv::cli::rawArguments(int(storage.size()), argv.data()), true, current);
    // Goes back before the outcome is compared: a failing QCOMPARE leaves the function at once,
    // and the next rows would run in a folder that is about to be removed.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(o.kind, Outcome::Kind::Start);
    // Turns the text in the outcome back into bytes and compares them with those the file was
    // created under, so a loss on the way in or out shows here.
    QCOMPARE(orv::textfile::diskPath(o.file), file);
}

// No application object is created, so these functions have to work without one.
QTEST_APPLESS_MAIN(tst_CommandLine)
#include "tst_commandline.moc"
