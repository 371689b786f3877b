#pragma once

#include "common/core/result.h"
#include "player/quiz/quizindex.h"
#include "player/testrun/testhost.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QTest>

// The test run's host over plain values, for the tests of the test run and of the quiz check.
namespace orv::testsupport {

struct Box {
    QString text;
    QString title;
    int style;
    QString numberShown; // the question number while the box is open
};

// The test state over plain values, recording every effect. The question number is kept as the
// window shows it, as decimal text.
class FakeHost : public orv::player::testrun::TestHost {
public:
    QString quiz, report, number = QStringLiteral("1"), titleText, authorText, question, typed;
    QString folder, file;
    QString problem; // what the panel knows against its folder
    orv::player::quiz::QuizIndex index;
    QList<Box> boxes;
    QList<QPair<orv::core::Failure, QString>> failures;
    int ends = 0;

    QStringView quizText() const override { return quiz; }
    void setQuizText(const QString& t) override { quiz = t; }
    const orv::player::quiz::QuizIndex& quizIndex() const override { return index; }
    void setQuizIndex(orv::player::quiz::QuizIndex i) override { index = std::move(i); }
    QString reportText() const override { return report; }
    void setReportText(const QString& t) override { report = t; }
    void appendToReport(QStringView piece) override { report += piece; }
    qint64 questionNumber() const override {
        bool ok = false;
        const qint64 n = number.toLongLong(&ok);
        return ok ? n : 0;
    }
    void setQuestionNumber(qint64 n) override { number = QString::number(n); }
    QString title() const override { return titleText; }
    void setTitle(const QString& t) override { titleText = t; }
    QString author() const override { return authorText; }
    void setAuthor(const QString& t) override { authorText = t; }
    void setQuestion(QStringView t) override { question = t.toString(); }
    QString typedAnswer() const override { return typed; }
    void setTypedAnswer(const QString& t) override { typed = t; }
    QString folderPath() const override { return folder; }
    QString selectedFileName() const override { return file; }
    QString folderProblem() const override { return problem; }
    void showMessage(const QString& text, const QString& title, int style) override {
        QVERIFY2(ends == 0, "a box after the end of the program");
        boxes.append({text, title, style, number});
    }
    void showFailure(const orv::core::Failure& failure, const QString& details) override {
        failures.append({failure, details});
    }
    void endProgram() override { ++ends; }
};

} // namespace orv::testsupport
