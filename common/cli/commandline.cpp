#include "common/cli/commandline.h"

#include "common/textfile/diskpath.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QLocale>

#include <cstdio>

namespace orv::cli {

namespace {

QString usage(const Program& p, bool ja) {
    if (ja) {
        return QStringLiteral("使い方: %1 [オプション] [%2]\n"
                              "\n"
                              "%3\n"
                              "\n"
                              "オプション:\n"
                              "  -h, --help     この説明を表示して終了します。\n"
                              "  -v, --version  バージョンを表示して終了します。\n")
            .arg(p.name, p.fileJa, p.aboutJa);
    }
    return QStringLiteral("Usage: %1 [options] [%2]\n"
                          "\n"
                          "%3\n"
                          "\n"
                          "Options:\n"
                          "  -h, --help     show this help and exit\n"
                          "  -v, --version  show the version and exit\n")
        .arg(p.name, p.fileEn, p.aboutEn);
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

Outcome misuse(const Program& p, bool ja, const QString& ja_reason, const QString& en_reason) {
    return exitWith(2, {},
                    p.name + QStringLiteral(": ") + (ja ? ja_reason : en_reason) +
                        QStringLiteral("\n\n") + usage(p, ja));
}

} // namespace

Program player(const QString& version) {
    return Program{
        QStringLiteral("orvello"),
        version,
        QStringLiteral("問題ファイル"),
        QStringLiteral("QUIZ-FILE"),
        QStringLiteral("問題ファイル（.orv）のフォルダーを開き、その問題ファイルを読みこみます。\n"
                       "ファイルを指定しないときは、今のフォルダーを開きます。"),
        QStringLiteral("Opens the folder of the quiz file (.orv) and loads the quiz.\n"
                       "Without a file, the player opens the current folder.")};
}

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
                       "document.")};
}

Outcome parse(const Program& program, const QStringList& arguments, bool ja,
              const QString& currentFolder) {
    QCommandLineParser parser;
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(
        QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    // QCommandLineParser skips the first entry as the program's name.
    if (!parser.parse(QStringList{program.name} + arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString name =
                (unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                unknown.first();
            return misuse(program, ja,
                          QStringLiteral("「%1」というオプションはありません。").arg(name),
                          QStringLiteral("unknown option '%1'").arg(name));
        }
        return misuse(program, ja, parser.errorText(), parser.errorText());
    }
    if (parser.isSet(helpOption))
        return help(program, ja);
    if (parser.isSet(versionOption))
        return version(program, ja);

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        return misuse(program, ja, QStringLiteral("ファイルは 1 つだけ指定できます。"),
                      QStringLiteral("only one file can be given"));
    }
    Outcome start;
    if (files.size() == 1) {
        if (files.first().isEmpty()) {
            return misuse(program, ja, QStringLiteral("ファイル名が空です。"),
                          QStringLiteral("the file name is empty"));
        }
        start.file = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(files.first()));
    }
    return start;
}

std::optional<Outcome> answerEarly(const Program& program, const QStringList& arguments, bool ja) {
    for (const QString& a : arguments) {
        if (a == QLatin1String("--"))
            break;
        if (a == QLatin1String("-h") || a == QLatin1String("--help"))
            return help(program, ja);
        if (a == QLatin1String("-v") || a == QLatin1String("--version"))
            return version(program, ja);
    }
    return std::nullopt;
}

bool prefersJapanese(const QLocale& locale) {
    return locale.language() == QLocale::Japanese;
}

bool prefersJapanese() {
    return prefersJapanese(QLocale::system());
}

QStringList rawArguments(int argc, char** argv) {
    QStringList list;
    for (int i = 1; i < argc; ++i)
        list << textfile::pathFromDisk(QByteArrayView(argv[i]));
    return list;
}

int finish(const Outcome& outcome) {
    if (!outcome.standardOutput.isEmpty()) {
        std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
    }
    if (!outcome.standardError.isEmpty()) {
        std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
    }
    return outcome.exitCode;
}

} // namespace orv::cli
