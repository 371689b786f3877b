#pragma once

#include "common/core/result.h"
#include "player/quiz/quizindex.h"

#include <QString>

namespace orv::player::testrun {

// The test state of one player and the effects that the operations ask for. The main window
// implements it over its elements; a test implements it over plain values.
class TestHost {
public:
    virtual ~TestHost() = default;

    // The quiz text and the report text, kept character for character. The quiz text is read
    // through a view of the host's own string: valid until the next setQuizText().
    virtual QStringView quizText() const = 0;
    virtual void setQuizText(const QString& text) = 0;
    // Where the markers of the quiz text stand, built when a quiz is loaded and kept beside the
    // text until the next load. An index that is not of the quiz text is never used.
    virtual const quiz::QuizIndex& quizIndex() const = 0;
    virtual void setQuizIndex(quiz::QuizIndex index) = 0;
    virtual QString reportText() const = 0;
    virtual void setReportText(const QString& text) = 0;
    // Adds the piece to the end of the report text, in place: a long test must not copy the
    // whole report at every answer.
    virtual void appendToReport(QStringView piece) = 0;

    // The question number, which the window shows as decimal text; 0 when what it shows is not
    // a question number.
    virtual qint64 questionNumber() const = 0;
    virtual void setQuestionNumber(qint64 n) = 0;

    virtual QString title() const = 0;
    virtual void setTitle(const QString& text) = 0;
    virtual QString author() const = 0;
    virtual void setAuthor(const QString& text) = 0;
    virtual void setQuestion(QStringView text) = 0;
    virtual QString typedAnswer() const = 0;
    virtual void setTypedAnswer(const QString& text) = 0;

    // The folder browser panel, read when a file is loaded or written: the open folder (a
    // separator at its end only at a root) and the selected file name (empty when none).
    virtual QString folderPath() const = 0;
    virtual QString selectedFileName() const = 0;
    // Why the open folder can no longer be written into (its drive went away, leaving the bare
    // mount point, or it is gone), or empty when nothing is known against it.
    virtual QString folderProblem() const { return QString(); }

    // A modal box with one OK button; returns when it has been dismissed.
    virtual void showMessage(const QString& text, const QString& title, int style) = 0;
    // A failure the command stops at, with optional selectable details.
    virtual void showFailure(const core::Failure& failure, const QString& details = {}) = 0;
    // Ends the program; the operation returns right after asking.
    virtual void endProgram() = 0;
};

} // namespace orv::player::testrun
