#include "player/testrun/testrun.h"

#include "common/codec/fold.h"
#include "common/core/boxstyle.h"
#include "common/keep/keptcopy.h"
#include "common/keep/privatefolder.h"
#include "common/textfile/textfile.h"
#include "player/quiz/extractfield.h"
#include "player/testrun/quizentries.h"

#include <QDateTime>
#include <QDir>
#include <QVarLengthArray>

#include <iterator>
#include <optional>

namespace orv::player::testrun {

namespace {

using quiz::ExtractField;
using quiz::Field;
using quiz::Terminator;

const QString kCrLf = QStringLiteral("\r\n");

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
void failUnterminated(TestHost& host, QStringView marker, Terminator terminator,
                      const QString& title) {
    failFormat(host, unterminatedText(marker, terminator), title);
}

// One value taken from the quiz text. A value without its terminator has been reported and the
// program asked to end: the caller stops.
struct Taken {
    bool stop = false;
    std::optional<QString> value; // empty when the marker is absent
};

// A question or an answer taken through the index: the value a view into the indexed text.
struct TakenView {
    bool stop = false;
    bool found = false;
    QStringView value;
};

// A field taken through the index; the marker's text is made only for the message.
template <typename MarkerText>
TakenView taken(TestHost& host, quiz::FieldView field, MarkerText marker, Terminator terminator,
                const QString& errorTitle) {
    switch (field.kind) {
    case Field::Found:
        return {false, true, field.value};
    case Field::Absent:
        break;
    case Field::Unterminated:
        failUnterminated(host, marker(), terminator, errorTitle);
        return {true, false, {}};
    }
    return {};
}

Taken take(TestHost& host, const quiz::QuizIndex& index, const Entry& entry,
           const QString& errorTitle) {
    const Field field = index.extract(entry.marker, entry.offset, entry.terminator);
    switch (field.kind) {
    case Field::Found:
        return {false, field.value};
    case Field::Absent:
        break;
    case Field::Unterminated:
        failUnterminated(host, entry.marker, entry.terminator, errorTitle);
        return {true, std::nullopt};
    }
    return {};
}

TakenView takeQuestion(TestHost& host, const quiz::QuizIndex& index, qint64 n,
                       const QString& errorTitle) {
    return taken(
        host, index.viewAt(index.findQuestion(n), quiz::questionOffset(n), Terminator::Semicolon),
        [n] { return quiz::questionMarker(n); }, Terminator::Semicolon, errorTitle);
}

TakenView takeAnswer(TestHost& host, const quiz::QuizIndex& index, qint64 n,
                     const QString& errorTitle) {
    return taken(
        host, index.viewAt(index.findAnswer(n), quiz::answerOffset(n), Terminator::Semicolon),
        [n] { return quiz::answerMarker(n); }, Terminator::Semicolon, errorTitle);
}

// The entries that Load quiz takes, in order: each must be there; it is shown in its box and
// written into the report's heading after its label, as the box shows it.
struct HeaderEntry {
    const Entry& entry;
    QString (*missingText)();
    void (TestHost::*show)(const QString&);
    QString (TestHost::*shown)() const;
    QStringView label;
};

const HeaderEntry kHeaderEntries[] = {
    {kTitleEntry, noTitleText, &TestHost::setTitle, &TestHost::title, u"タイトル："},
    {kAuthorEntry, noAuthorText, &TestHost::setAuthor, &TestHost::author, u"　作者名："},
};

// The index of the host's quiz text: the one kept beside it, or, should that be of another
// text, one built for this operation.
struct QuizLookup {
    std::optional<quiz::QuizIndex> built;
    const quiz::QuizIndex* index = nullptr;

    explicit QuizLookup(const TestHost& host) : index(&host.quizIndex()) {
        const QStringView text = host.quizText();
        if (!index->indexes(text)) {
            built.emplace(text.toString());
            index = &*built;
        }
    }
    const quiz::QuizIndex& operator*() const { return *index; }
};

// One line of the report, put together before it is appended: no allocation for the lines of
// an ordinary quiz.
class ReportLine {
public:
    ReportLine& operator<<(QStringView piece) {
        m_chars.append(piece.utf16(), piece.size());
        return *this;
    }
    // The number in decimal digits, as QString::number writes it.
    ReportLine& operator<<(qint64 n) {
        char16_t digits[21];
        char16_t* at = std::end(digits);
        quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
        do {
            *--at = char16_t(u'0' + rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (n < 0) {
            *--at = u'-';
        }
        m_chars.append(at, std::end(digits) - at);
        return *this;
    }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }

private:
    QVarLengthArray<char16_t, 128> m_chars;
};

Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void failNumber(TestHost& host) {
    host.showFailure({QStringLiteral("問題番号が正しくありません。"), {}, {}});
}

// The question number the host holds, or, when it holds none, the failure reported.
std::optional<qint64> questionNumber(TestHost& host) {
    const qint64 n = host.questionNumber();
    if (n < 1) [[unlikely]] {
        failNumber(host);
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
        // A folder that others may read or change is passed over for one of the user's own.
        const core::Result<keep::UsableFolder> folder =
            keep::usablePrivateFolder(keptReportsFolder());
        const core::Result<QString> kept =
            folder ? keep::writeNewCopy(folder.value().path, QDateTime::currentDateTime(),
                                        host.selectedFileName(), report)
                   : core::Result<QString>(folder.failure());
        QString what =
            kept ? QStringLiteral("成績表を書きこめませんでした。成績表の控えを「%1」に保存しま"
                                  "した。成績は「詳細を表示」からもコピーできます。")
                       .arg(QDir::toNativeSeparators(kept.value()))
                 : QStringLiteral("成績表を書きこめませんでした。控えも保存できませんでした。"
                                  "成績は「詳細を表示」からコピーできます。");
        if (folder && !folder.value().notice.isEmpty())
            what += QLatin1Char('\n') + folder.value().notice;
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

bool answerMatches(QStringView typed, QStringView right) {
    return codec::foldsTo(typed, right);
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

    QString quizText = std::move(read).value();
    // The text was given room for as many characters as the file has bytes, nearly half of it
    // unused in a Japanese quiz; it is kept for the whole test, so the room is given back (the
    // characters stay where they are).
    quizText.squeeze();
    host.setQuizText(quizText);
    // Built from the string that the host now shares, so that the two hold one copy of the
    // text.
    host.setQuizIndex(quiz::QuizIndex(quizText));
    const QuizLookup index(host);

    // The report's heading grows by each entry as it is shown.
    QString report = QStringLiteral("問題ファイル") + fileName + QStringLiteral("の成績") + kCrLf;
    for (const HeaderEntry& header : kHeaderEntries) {
        const auto taken = take(host, *index, header.entry, headerErrorTitle());
        if (taken.stop) {
            return;
        }
        if (!taken.value) {
            failFormat(host, header.missingText(), headerErrorTitle());
            return;
        }
        (host.*header.show)(*taken.value);
        report += header.label;
        report += (host.*header.shown)();
        host.setReportText(report);
        report = host.reportText();
    }
}

void startTest(TestHost& host) {
    const QuizLookup index(host);

    const auto messageTitle = take(host, *index, kMessageTitleEntry, mainErrorTitle());
    if (messageTitle.stop) {
        return;
    }
    const auto message = take(host, *index, kMessageEntry, mainErrorTitle());
    if (message.stop) {
        return;
    }
    if (message.value) {
        host.showMessage(*message.value,
                         messageTitle.value.value_or(QStringLiteral("作者よりメッセージ")),
                         core::BoxPlain);
    }

    const auto question = takeQuestion(host, *index, 1, mainErrorTitle());
    if (question.stop) {
        return;
    }
    if (!question.found) {
        failFormat(host, noQuestionText(), mainErrorTitle());
        return;
    }
    host.setQuestion(question.value);
}

void answer(TestHost& host) {
    const QuizLookup index(host);

    const auto n = questionNumber(host);
    if (!n) {
        return;
    }
    const auto right = takeAnswer(host, *index, *n, mainErrorTitle());
    if (right.stop) {
        return;
    }
    if (!right.found) {
        failFormat(host, noAnswerText(), mainErrorTitle());
        return;
    }

    ReportLine line;
    line << kCrLf << u"No." << *n;
    if (answerMatches(host.typedAnswer(), right.value)) {
        line << u":正解";
    } else {
        line << u":不正解。答えは、" << right.value;
    }
    host.appendToReport(line.view());
    host.setTypedAnswer({});
    host.setQuestionNumber(*n + 1);

    const auto m = questionNumber(host);
    if (!m) {
        return;
    }
    const auto next = takeQuestion(host, *index, *m, mainErrorTitle());
    if (next.stop) {
        return;
    }
    if (!next.found) {
        host.setQuestionNumber(*m - 1);
        host.showMessage(QStringLiteral("テストは以上で終了です。成績表を生成します。"),
                         QStringLiteral("テスト終了"), core::BoxPlain);
        host.appendToReport(QStringView(u"\r\n以上"));
        writeGradeReport(host);
        host.endProgram();
        return;
    }
    host.setQuestion(next.value);
}

} // namespace orv::player::testrun
