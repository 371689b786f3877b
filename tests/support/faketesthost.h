#pragma once

#include "common/core/result.h"
#include "player/quiz/quizindex.h"
#include "player/testrun/testhost.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

// The test run's host over plain values: for the tests of the test run and of the quiz check,
// the writes that the crash tests trace and the test run's benchmark. Header only; a program
// that includes it links orv_testrun.
namespace orv::testsupport {

// A message box as the test run asked for it.
struct Box {
    QString text;
    QString title;
    int style;
    qint64 numberShown; // the question number while the box is open
};

// The test state over plain values, recording every effect. It does what a script's state
// would do and no more, so that a benchmark over it times the test run alone: the question
// number is a number, the question shown keeps its room from one question to the next, and a
// box or a failure is recorded, never shown.
class FakeTestHost : public orv::player::testrun::TestHost {
public:
    QString quiz, report, titleText, authorText, question, typed;
    qint64 number = 1;
    QString folder, file;
    QString problem; // what the panel knows against its folder
    orv::player::quiz::QuizIndex index;
    QList<Box> boxes;
    QList<QPair<orv::core::Failure, QString>> failures;
    int ends = 0; // how many times the end of the program was asked for

    QStringView quizText() const override { return quiz; }
    void setQuizText(const QString& t) override { quiz = t; }
    const orv::player::quiz::QuizIndex& quizIndex() const override { return index; }
    void setQuizIndex(orv::player::quiz::QuizIndex i) override { index = std::move(i); }
    QString reportText() const override { return report; }
    void setReportText(const QString& t) override { report = t; }
    void appendToReport(QStringView piece) override { report.append(piece); }
    qint64 questionNumber() const override { return number; }
    void setQuestionNumber(qint64 n) override { number = n; }
    QString title() const override { return titleText; }
    void setTitle(const QString& t) override { titleText = t; }
    QString author() const override { return authorText; }
    void setAuthor(const QString& t) override { authorText = t; }
    void setQuestion(QStringView t) override {
        question.resize(0); // keeps its room
        question.append(t);
    }
    QString typedAnswer() const override { return typed; }
    void setTypedAnswer(const QString& t) override { typed = t; }
    QString folderPath() const override { return folder; }
    QString selectedFileName() const override { return file; }
    QString folderProblem() const override { return problem; }
    void showMessage(const QString& text, const QString& title, int style) override {
        if (ends != 0)
            QFAIL("a box after the end of the program");
        boxes.append({text, title, style, number});
    }
    void showFailure(const orv::core::Failure& failure, const QString& details) override {
        failures.append({failure, details});
    }
    void endProgram() override { ++ends; }

    // The last failure as one line, what failed and why; empty when there was none.
    QString lastFailure() const {
        return failures.isEmpty()
                   ? QString()
                   : failures.last().first.what + QLatin1Char(' ') + failures.last().first.reason;
    }
};

} // namespace orv::testsupport
