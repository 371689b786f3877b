/*
 * Turns a list of file and folder names into one report and an exit code. runCheck sends each name
 * to checkFolder or checkFile, and checkFolder passes the files it lists on to checkFile. They all
 * add to the same CheckRun, so the report keeps the order of the names, and nothing is written out
 * until finish. A name that cannot be read does not stop the rest.
 */
#include "player/check/checkcommand.h"

#include "common/panel/folderlisting.h"
#include "common/textfile/diskpath.h"
#include "common/textfile/textfile.h"
#include "player/check/quizcheck.h"

#include <QDir>

#include <algorithm>
#include <cstdio>

namespace orv::player::check {

namespace {

// Only exactly 1 takes the singular, so none gives "0 errors".
QString counted(qsizetype n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

// A file or folder that could not be read: what, and the system's reason, which is Japanese.
void cannotRead(CheckRun& run, const QString& shown, const QString& what,
                const core::Failure& failure) {
    run.standardError +=
        (shown + QStringLiteral(": error: ") + what + failure.reason + QLatin1Char('\n')).toUtf8();
    // Set without a look at the old value, so 2 replaces a 1 from an earlier file. checkFile
    // raises only a 0, which keeps a later quiz error from lowering it again.
    run.exitCode = 2;
}

// shown is the name as given and goes into messages only; path is the absolute one and is used
// only for reading.
void checkFile(CheckRun& run, const QString& shown, const QString& path, bool ja) {
    const core::Result<QString> read = textfile::ReadTextFile(path);
    if (!read) {
        // In Japanese, the player's own words.
        cannotRead(run, shown,
                   ja ? QStringLiteral("問題ファイルを読みこめませんでした。")
                      : QStringLiteral("cannot read the quiz file: "),
                   read.failure());
        return;
    }
    const QString& text = read.value();
    const QuizReport report = checkQuiz(text);
    QList<Problem> problems = report.problems;
    // The checker adds its problems check by check, not in text order. The sort is stable so that
    // problems at one offset keep the order of the checks: a missing title and a missing author
    // both stand at 0, title first.
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.at < b.at; });
    const Lines lines(text);
    QString out;
    for (const Problem& p : problems) {
        const Lines::Place place = lines.placeOf(p.at);
        // One call for all the pieces: a name or a message may hold "%1" itself.
        out += QStringLiteral("%1:%2:%3: %4: %5\n")
                   .arg(shown, QString::number(place.line), QString::number(place.column),
                        p.severity == Severity::Error ? QStringLiteral("error")
                                                      : QStringLiteral("warning"),
                        ja ? p.japanese : p.english);
    }
    const qsizetype errors = report.count(Severity::Error);
    const qsizetype warnings = report.count(Severity::Warning);
    // Written for a file without problems too, for example "a.orv: 3 questions, 0 errors, 1
    // warning".
    out +=
        ja ? QStringLiteral("%1: 問題 %2 問、エラー %3 件、警告 %4 件\n")
                 .arg(shown, QString::number(report.questions), QString::number(errors),
                      QString::number(warnings))
           : QStringLiteral("%1: %2, %3, %4\n")
                 .arg(shown, counted(report.questions, "question", "questions"),
                      counted(errors, "error", "errors"), counted(warnings, "warning", "warnings"));
    run.standardOutput += out.toUtf8();
    // Warnings alone leave the exit code as it is.
    if (errors > 0 && run.exitCode == 0)
        run.exitCode = 1;
}

void checkFolder(CheckRun& run, const QString& shown, const QString& path, bool ja) {
    const core::Result<QStringList> names = panel::listFiles(path, QStringLiteral("*.orv"));
    if (!names) {
        cannotRead(run, shown,
                   ja ? QStringLiteral("フォルダーを読めませんでした。")
                      : QStringLiteral("cannot read the folder: "),
                   names.failure());
        return;
    }
    // A folder without quiz files is no failure: the line goes to standard output and the exit
    // code stays.
    if (names.value().isEmpty()) {
        run.standardOutput +=
            (shown + (ja ? QStringLiteral(": 問題ファイル（.orv）がありません。\n")
                         : QStringLiteral(": no quiz files (.orv)\n")))
                .toUtf8();
        return;
    }
    // Adds a slash only where there is none, so "quizzes" and "quizzes/" both show
    // "quizzes/a.orv", and the root folder does not become "//".
    const QString prefix = shown.endsWith(QLatin1Char('/')) ? shown : shown + QLatin1Char('/');
    const QString folder = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    for (const QString& name : names.value())
        checkFile(run, prefix + name, folder + name, ja);
}

} // namespace

CheckRun runCheck(const QStringList& given, const QString& currentFolder, bool ja) {
    CheckRun run;
    for (const QString& name : given) {
        const QString path = QDir::cleanPath(QDir(currentFolder).absoluteFilePath(name));
        // Whatever is not a folder on disk, a name that does not exist included, goes to
        // checkFile, where the read decides.
        if (textfile::isFolderOnDisk(path))
            checkFolder(run, name, path, ja);
        else
            checkFile(run, name, path, ja);
    }
    return run;
}

// Standard output is flushed before standard error is written, so on a shared terminal the
// problems come before the read failures.
int finish(const CheckRun& run) {
    std::fwrite(run.standardOutput.constData(), 1, std::size_t(run.standardOutput.size()), stdout);
    std::fflush(stdout);
    std::fwrite(run.standardError.constData(), 1, std::size_t(run.standardError.size()), stderr);
    std::fflush(stderr);
    return run.exitCode;
}

} // namespace orv::player::check
