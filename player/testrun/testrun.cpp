#include "player/testrun/testrun.h"

#include "common/codec/fold.h"
#include "common/core/boxstyle.h"
#include "common/keep/keptcopy.h"
#include "common/textfile/textfile.h"
#include "player/quiz/extractfield.h"

#include <QDateTime>
#include <QDir>

#include <initializer_list>
#include <optional>

namespace orv::player::testrun {

namespace {

using quiz::ExtractField;
using quiz::Field;
using quiz::Terminator;

const QString kCrLf = QStringLiteral("\r\n");
const QString kHeaderError = QStringLiteral("ヘッダ部読みこみエラー");
const QString kMainError = QStringLiteral("メイン部読みこみエラー");

QString joinPath(const QString& folder, const QString& name) {
    // Always one separator before the name; at a root the two in a row name the same file.
    return folder + QLatin1Char('/') + name;
}

// A format error: the box, then the end of the program.
void failFormat(TestHost& host, const QString& text, const QString& title) {
    host.showMessage(text, title, core::BoxPlain);
    host.endProgram();
}

// Reports a value whose terminator is missing and ends the program.
void failUnterminated(TestHost& host, const QString& marker, Terminator terminator,
                      const QString& title) {
    const QString text = terminator == Terminator::CrLf
                             ? QStringLiteral("「%1」の値の後に改行がありません。").arg(marker)
                             : QStringLiteral("「%1」の値の後に「;」がありません。").arg(marker);
    failFormat(host, text, title);
}

// One value taken from the quiz text. A value without its terminator has been reported and the
// program asked to end: the caller stops.
struct Taken {
    bool stop = false;
    std::optional<QString> value; // empty when the marker is absent
};

// A field taken through the index; the marker's text is made only for the message.
template <typename MarkerText>
Taken taken(TestHost& host, Field field, MarkerText marker, Terminator terminator,
            const QString& errorTitle) {
    switch (field.kind) {
    case Field::Found:
        return {false, std::move(field.value)};
    case Field::Absent:
        break;
    case Field::Unterminated:
        failUnterminated(host, marker(), terminator, errorTitle);
        return {true, std::nullopt};
    }
    return {};
}

Taken take(TestHost& host, const quiz::QuizIndex& index, const QString& marker, qsizetype offset,
           Terminator terminator, const QString& errorTitle) {
    return taken(
        host, index.extract(marker, offset, terminator), [&] { return marker; }, terminator,
        errorTitle);
}

Taken takeQuestion(TestHost& host, const quiz::QuizIndex& index, qint64 n,
                   const QString& errorTitle) {
    return taken(
        host, index.fieldAt(index.findQuestion(n), quiz::questionOffset(n), Terminator::Semicolon),
        [n] { return quiz::questionMarker(n); }, Terminator::Semicolon, errorTitle);
}

Taken takeAnswer(TestHost& host, const quiz::QuizIndex& index, qint64 n,
                 const QString& errorTitle) {
    return taken(
        host, index.fieldAt(index.findAnswer(n), quiz::answerOffset(n), Terminator::Semicolon),
        [n] { return quiz::answerMarker(n); }, Terminator::Semicolon, errorTitle);
}

// The index of the host's quiz text: the one kept beside it, or, should that be of another
// text, one built for this operation.
struct QuizLookup {
    QString text;
    std::optional<quiz::QuizIndex> built;
    const quiz::QuizIndex* index = nullptr;

    explicit QuizLookup(const TestHost& host) : text(host.quizText()) {
        index = &host.quizIndex();
        if (!index->indexes(text)) {
            built.emplace(text);
            index = &*built;
        }
    }
    const quiz::QuizIndex& operator*() const { return *index; }
};

// Appends to the report text in place: the host lets go of its copy first, so that a long
// test does not copy the whole report at every answer.
void appendToReport(TestHost& host, std::initializer_list<QStringView> pieces) {
    QString report = host.reportText();
    host.setReportText({});
    for (QStringView piece : pieces) {
        report += piece;
    }
    host.setReportText(report);
}

std::optional<qint64> questionNumber(TestHost& host) {
    bool ok = false;
    const qint64 n = host.questionNumber().toLongLong(&ok);
    if (!ok || n < 1) {
        host.showFailure(
            {QStringLiteral("問題番号が正しくありません。"), {}, host.questionNumber()});
        return std::nullopt;
    }
    return n;
}

void writeGradeReport(TestHost& host) {
    const QString path = reportPath(host);
    const QString report = host.reportText();
    // A drive that went away leaves its bare mount point, on another disk: the report is not
    // written there but kept as any report that cannot be written.
    const QString problem = host.folderProblem();
    const core::Status written =
        problem.isEmpty() ? textfile::WriteTextFile(path, report)
                          : core::Status(core::Failure{
                                QStringLiteral("ファイルに書き込めませんでした。"), path, problem});
    if (!written) {
        // The results exist nowhere else: a copy is kept where the player keeps its state, and
        // the box gives them to copy too.
        const core::Result<QString> kept = keep::writeNewCopy(
            keptReportsFolder(), QDateTime::currentDateTime(), host.selectedFileName(), report);
        const QString what =
            kept ? QStringLiteral("成績表を書きこめませんでした。成績表の控えを「%1」に保存しま"
                                  "した。成績は「詳細を表示」からもコピーできます。")
                       .arg(QDir::toNativeSeparators(kept.value()))
                 : QStringLiteral("成績表を書きこめませんでした。控えも保存できませんでした。"
                                  "成績は「詳細を表示」からコピーできます。");
        host.showFailure({what, path, written.failure().reason}, report);
    }
}

} // namespace

QString keptReportsFolder() {
    return keep::stateHome() + QStringLiteral("/orvello/reports");
}

QString reportPath(const TestHost& host) {
    return joinPath(host.folderPath(), host.selectedFileName()) + QStringLiteral(".txt");
}

bool answerMatches(const QString& typed, const QString& right) {
    return codec::foldToCodePage(typed) == right;
}

void loadQuiz(TestHost& host) {
    const QString fileName = host.selectedFileName();
    const QString path = joinPath(host.folderPath(), fileName);

    // Read before clearing, so that a file that cannot be read leaves the previous quiz.
    core::Result<QString> read = textfile::ReadTextFile(path);
    if (!read) {
        core::Failure failure = read.failure();
        failure.what = QStringLiteral("問題ファイルを読みこめませんでした。");
        failure.path = path;
        host.showFailure(failure);
        return;
    }

    host.setQuizText({});
    host.setQuizIndex({});
    host.setReportText({});
    host.setQuestion({});
    host.setTypedAnswer({});
    host.setTitle({});
    host.setAuthor({});

    const QString quizText = std::move(read).value();
    host.setQuizText(quizText);
    // Built from the string the host now holds, so that the two share one copy of the text.
    host.setQuizIndex(quiz::QuizIndex(host.quizText()));
    const QuizLookup index(host);

    const auto title =
        take(host, *index, QStringLiteral("#title"), 7, Terminator::CrLf, kHeaderError);
    if (title.stop) {
        return;
    }
    if (!title.value) {
        failFormat(host, QStringLiteral("タイトルがありません。(#title error)"), kHeaderError);
        return;
    }
    host.setTitle(*title.value);
    host.setReportText(QStringLiteral("問題ファイル") + fileName + QStringLiteral("の成績") +
                       kCrLf + QStringLiteral("タイトル：") + host.title());

    const auto author =
        take(host, *index, QStringLiteral("#teacher"), 9, Terminator::CrLf, kHeaderError);
    if (author.stop) {
        return;
    }
    if (!author.value) {
        failFormat(host, QStringLiteral("作者名がありません。(#teacher error)"), kHeaderError);
        return;
    }
    host.setAuthor(*author.value);
    host.setReportText(host.reportText() + QStringLiteral("　作者名：") + host.author());
}

void startTest(TestHost& host) {
    const QuizLookup index(host);

    const auto messageTitle =
        take(host, *index, QStringLiteral("#mtitle:"), 8, Terminator::CrLf, kMainError);
    if (messageTitle.stop) {
        return;
    }
    const auto message =
        take(host, *index, QStringLiteral("#mwindow:"), 9, Terminator::Semicolon, kMainError);
    if (message.stop) {
        return;
    }
    if (message.value) {
        host.showMessage(*message.value,
                         messageTitle.value.value_or(QStringLiteral("作者よりメッセージ")),
                         core::BoxPlain);
    }

    const auto question = takeQuestion(host, *index, 1, kMainError);
    if (question.stop) {
        return;
    }
    if (!question.value) {
        failFormat(host, QStringLiteral("問題データがありません。(#nq error)"), kMainError);
        return;
    }
    host.setQuestion(*question.value);
}

void answer(TestHost& host) {
    const QuizLookup index(host);

    const auto n = questionNumber(host);
    if (!n) {
        return;
    }
    const auto right = takeAnswer(host, *index, *n, kMainError);
    if (right.stop) {
        return;
    }
    if (!right.value) {
        failFormat(host, QStringLiteral("解答データがありません。(#na error)"), kMainError);
        return;
    }

    const QString number = QString::number(*n);
    if (answerMatches(host.typedAnswer(), *right.value)) {
        appendToReport(host, {kCrLf, u"No.", number, u":正解"});
    } else {
        appendToReport(host, {kCrLf, u"No.", number, u":不正解。答えは、", *right.value});
    }
    host.setTypedAnswer({});
    host.setQuestionNumber(QString::number(*n + 1));

    const auto m = questionNumber(host);
    if (!m) {
        return;
    }
    const auto next = takeQuestion(host, *index, *m, kMainError);
    if (next.stop) {
        return;
    }
    if (!next.value) {
        host.setQuestionNumber(QString::number(*m - 1));
        host.showMessage(QStringLiteral("テストは以上で終了です。成績表を生成します。"),
                         QStringLiteral("テスト終了"), core::BoxPlain);
        appendToReport(host, {kCrLf, u"以上"});
        writeGradeReport(host);
        host.endProgram();
        return;
    }
    host.setQuestion(*next.value);
}

} // namespace orv::player::testrun
