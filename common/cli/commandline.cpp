/*
 * Turns a program's command line into an Outcome and carries out the part of it that is plain
 * text. rawArguments() makes text of argv, parseBeforeDisplay() drops Qt's own options and hands
 * the rest to parse(), and parse() settles on a start, a check or an exit. The texts of an exit
 * are built from the Program's fields in the chosen language. Nothing is printed on the way: the
 * texts wait in the Outcome until finish() writes them and returns the exit code.
 */
#include "common/cli/commandline.h"

#include "common/textfile/diskpath.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdio>

namespace orv::cli {

namespace {

// The lines about --check (%3 and %5) bring their own line ends, so for a program without checks
// they become empty strings and leave no blank line behind. The outer arg() takes its values in
// one call, which replaces the markers in one pass: a "%1" inside an inserted text would not be
// replaced again.
QString usage(const Program& p, bool ja) {
    if (ja) {
        return QStringLiteral("使い方: %1 [オプション] [%2]\n"
                              "%3"
                              "\n"
                              "%4\n"
                              "\n"
                              "オプション:\n"
                              "%5"
                              "  -h, --help     この説明を表示して終了します。\n"
                              "  -v, --version  バージョンを表示して終了します。\n")
            .arg(p.name, p.fileJa,
                 p.checks ? QStringLiteral("        %1 --check %2またはフォルダー...\n")
                                .arg(p.name, p.fileJa)
                          : QString(),
                 p.aboutJa,
                 p.checks
                     ? QStringLiteral(
                           "  -c, --check    窓を開かずに%1を調べ（フォルダーならその中の .orv "
                           "すべて）、\n"
                           "                 見つけた問題を 1 行に 1 つずつ表示します。"
                           "終了コードは、\n"
                           "                 問題なし 0、エラーあり 1、読めないファイ"
                           "ルあり 2 です。\n")
                           .arg(p.fileJa)
                     : QString());
    }
    return QStringLiteral("Usage: %1 [options] [%2]\n"
                          "%3"
                          "\n"
                          "%4\n"
                          "\n"
                          "Options:\n"
                          "%5"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n")
        .arg(p.name, p.fileEn,
             p.checks ? QStringLiteral("       %1 --check %2|FOLDER...\n").arg(p.name, p.fileEn)
                      : QString(),
             p.aboutEn,
             p.checks
                 ? QStringLiteral("  -c, --check    check the quiz files (every .orv in a folder) "
                                  "without a window,\n"
                                  "                 one problem a line; exit status 0 no errors, "
                                  "1 errors,\n"
                                  "                 2 a file could not be read\n")
                 : QString());
}

Outcome exitWith(int code, const QString& out, const QString& err = {}) {
    Outcome o;
    o.kind = Outcome::Kind::Exit;
    o.exitCode = code;
    o.standardOutput = out;
    o.standardError = err;
    return o;
}

Outcome help(const Program& p, bool ja) {
    return exitWith(0, usage(p, ja));
}

Outcome version(const Program& p, bool ja) {
    return exitWith(0, p.name +
                           (ja ? QStringLiteral(" バージョン ") : QStringLiteral(" version ")) +
                           p.version + QLatin1Char('\n'));
}

// The reason and the usage go to standard error and standard output stays empty, so a script that
// reads the output never takes the usage for a result.
Outcome misuse(const Program& p, bool ja, const QString& ja_reason, const QString& en_reason) {
    return exitWith(2, {},
                    p.name + QStringLiteral(": ") + (ja ? ja_reason : en_reason) +
                        QStringLiteral("\n\n") + usage(p, ja));
}

} // namespace

// The values follow the order of Program's fields; the closing true is `checks`, which adds
// --check to both the usage and the parser.
Program player(const QString& version) {
    return Program{
        QStringLiteral("orvello"),
        version,
        QStringLiteral("問題ファイル"),
        QStringLiteral("QUIZ-FILE"),
        QStringLiteral("問題ファイル（.orv）のフォルダーを開き、その問題ファイルを読みこみます。\n"
                       "ファイルを指定しないときは、今のフォルダーを開きます。"),
        QStringLiteral("Opens the folder of the quiz file (.orv) and loads the quiz.\n"
                       "Without a file, the player opens the current folder."),
        true};
}

// With `checks` false, -c and --check are not registered, so parse() answers them as unknown
// options.
Program editor(const QString& version) {
    return Program{
        QStringLiteral("kardo"),
        version,
        QStringLiteral("ファイル"),
        QStringLiteral("FILE"),
        QStringLiteral("ファイルのフォルダーを開き、そのファイルを Shift_JIS のテキストとして"
                       "開きます。\n"
                       "ファイルを指定しないときは、今のフォルダーを開き、空の文書で始まります。"),
        QStringLiteral("Opens the file's folder and the file as a Shift_JIS text.\n"
                       "Without a file, the editor opens the current folder with an empty "
                       "document."),
        false};
}

// The order of the tests decides which answer wins: a line that does not parse, then help,
// version, check and start. So "--help --bogus" is a misuse with exit code 2, while "--help a b"
// shows the help although two files are given. QCommandLineParser::parse() only reports failure,
// where process() would print and end the program itself, and it needs no application object.
Outcome parse(const Program& program, const QStringList& arguments, bool ja,
              const QString& currentFolder) {
    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    // A flag without a value: the names after it are positional arguments, so "--check a.orv b"
    // checks both a.orv and b.
    const QCommandLineOption checkOption(QStringList{QStringLiteral("c"), QStringLiteral("check")});
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    if (program.checks)
        parser.addOption(checkOption);
    // QCommandLineParser skips the first entry as the program's name.
    if (!parser.parse(QStringList{program.name} + arguments)) {
        // The names come without their dashes, and only the first one is reported. One letter gets
        // one dash back and a longer name two: "x" is shown as "-x", "bogus" as "--bogus".
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name =
                (unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                unknown.first();
            return misuse(program, ja,
                          QStringLiteral("「%1」というオプションはありません。").arg(name),
                          QStringLiteral("unknown option '%1'").arg(name));
        }
        // Other failures, such as a value for a flag ("--help=1"), have only the parser's own
        // message, which serves for both languages.
        return misuse(program, ja, parser.errorText(), parser.errorText());
    }
    if (parser.isSet(helpOption))
        return help(program, ja);
    if (parser.isSet(versionOption))
        return version(program, ja);

    const QStringList files = parser.positionalArguments();
    // `program.checks` is tested first, so the parser is asked about this option only where it was
    // registered.
    if (program.checks && parser.isSet(checkOption)) {
        if (files.isEmpty()) {
            return misuse(program, ja,
                          QStringLiteral("調べる問題ファイルかフォルダーを指定してください。"),
                          QStringLiteral("--check needs a quiz file or a folder"));
        }
        // One empty name refuses the whole line, even beside good ones. A null QString equals an
        // empty one, so this finds an argument given as "".
        if (files.contains(QString())) {
            return misuse(program, ja, QStringLiteral("ファイル名が空です。"),
                          QStringLiteral("the file name is empty"));
        }
        // The names stay as typed, in their order and with any duplicates; unlike the file of a
        // start, they are not resolved against currentFolder.
        Outcome check;
        check.kind = Outcome::Kind::Check;
        check.checked = files;
        return check;
    }
    if (files.size() > 1) {
        return misuse(program, ja, QStringLiteral("ファイルは 1 つだけ指定できます。"),
                      QStringLiteral("only one file can be given"));
    }
    // A new Outcome is already a Start with exit code 0, so only the file may need filling in.
    Outcome start;
    if (files.size() == 1) {
        // An empty name would resolve to currentFolder itself and pass for a file.
        if (files.first().isEmpty()) {
            return misuse(program, ja, QStringLiteral("ファイル名が空です。"),
                          QStringLiteral("the file name is empty"));
        }
        // An absolute name ignores currentFolder. The cleaning works on the text alone, so the
        // file need not exist: "../a/./q.orv" from "/home/u" becomes "/home/a/q.orv".
        start.file = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(files.first()));
    }
    return start;
}

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform): those that take the
// next argument as their value, those that stand alone, and those whose value follows "=" in
// the same argument. Each may be written with one dash or two.
constexpr std::array<QLatin1StringView, 16> kQtValueOptions{QLatin1StringView("platform"),
                                                            QLatin1StringView("platformpluginpath"),
                                                            QLatin1StringView("platformtheme"),
                                                            QLatin1StringView("plugin"),
                                                            QLatin1StringView("qwindowgeometry"),
                                                            QLatin1StringView("qwindowicon"),
                                                            QLatin1StringView("qwindowtitle"),
                                                            QLatin1StringView("session"),
                                                            QLatin1StringView("display"),
                                                            QLatin1StringView("geometry"),
                                                            QLatin1StringView("title"),
                                                            QLatin1StringView("icon"),
                                                            QLatin1StringView("name"),
                                                            QLatin1StringView("style"),
                                                            QLatin1StringView("stylesheet"),
                                                            QLatin1StringView("visual")};
constexpr std::array<QLatin1StringView, 6> kQtFlags{
    QLatin1StringView("reverse"), QLatin1StringView("widgetcount"),
    QLatin1StringView("nograb"),  QLatin1StringView("dograb"),
    QLatin1StringView("sync"),    QLatin1StringView("testability")};
constexpr std::array<QLatin1StringView, 3> kQtValueInside{QLatin1StringView("style="),
                                                          QLatin1StringView("stylesheet="),
                                                          QLatin1StringView("qmljsdebugger=")};

// The whole name must match, case included; a template because the two lists differ in length.
template <std::size_t N>
bool listed(const std::array<QLatin1StringView, N>& names, QStringView name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

QStringList withoutQtOptions(const QStringList& arguments) {
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        // The "--" is kept along with what follows it, because parse() needs it too: after "--",
        // "-style" is a file name.
        if (a == QLatin1String("--")) {
            ours += arguments.mid(i);
            break;
        }
        // An empty argument also passes here, so that parse() can refuse it.
        if (!a.startsWith(QLatin1Char('-'))) {
            ours << a;
            continue;
        }
        // "-display" and "--display" both give "display". A lone "-" gives an empty name, which
        // matches nothing below and is kept.
        const QStringView name = QStringView(a).sliced(a.startsWith(QLatin1String("--")) ? 2 : 1);
        if (listed(kQtValueOptions, name)) {
            // The value is dropped unseen, even if it looks like an option: "-platform --help"
            // leaves nothing. When the option comes last, the index just passes the end and the
            // loop stops.
            ++i; // and its value, when there is one
            continue;
        }
        if (listed(kQtFlags, name) ||
            std::any_of(kQtValueInside.begin(), kQtValueInside.end(),
                        [name](QLatin1StringView prefix) { return name.startsWith(prefix); }))
            continue;
        // Options unknown to these lists stay in, so that parse() can accept or report them.
        ours << a;
    }
    return ours;
}

Outcome parseBeforeDisplay(const Program& program, const QStringList& arguments, bool ja,
                           const QString& currentFolder) {
    return parse(program, withoutQtOptions(arguments), ja, currentFolder);
}

// Only the language counts, not the country or the script.
bool prefersJapanese(const QLocale& locale) {
    return locale.language() == QLocale::Japanese;
}

bool prefersJapanese() {
    return prefersJapanese(QLocale::system());
}

// argv[0] is left out because parse() puts the program's name in front itself.
QStringList rawArguments(int argc, char** argv) {
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << textfile::pathFromDisk(QByteArrayView(argv[i]));
    return list;
}

// A start or a check from parse() carries no texts, so this prints nothing for them and returns 0.
// Texts are converted to the locale's encoding.
int finish(const Outcome& outcome) {
    if (!outcome.standardOutput.isEmpty()) {
        std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
        // Flushed before standard error is written, so the two keep their order when they share a
        // terminal.
        std::fflush(stdout);
    }
    if (!outcome.standardError.isEmpty()) {
        std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    return outcome.exitCode;
}

} // namespace orv::cli
