#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The quiz check: every problem of a quiz text that the player would meet, found by reading the
// text as the test run does (the same index, entries, offsets and terminators) but for every
// question instead of stopping at the first failure.
namespace orv::player::check {

enum class Severity { Error, Warning };

struct Problem {
    Severity severity = Severity::Warning;
    qsizetype at = 0; // 0-based position in the quiz text at which it is shown
    QString marker;   // the marker it concerns ("#title", "#3a", "＃3q:")
    QString japanese; // the message, in each language
    QString english;
    // An error: the text of the box with which the player stops there.
    QString playerText;
};

struct QuizReport {
    // The questions the test asks: 1 up to the first number without a question entry.
    qint64 questions = 0;
    // Errors in the order in which the test run meets them (so the first is where the player
    // stops), warnings among them.
    QList<Problem> problems;

    qsizetype count(Severity severity) const;
};

// Checks a quiz text as ReadTextFile gives it (every line followed by CR LF).
//
// Errors are the test run's format failures: no "#title", no "#teacher", no "#1q:", a question
// without its answer, a value without its terminator; for the questions that the test asks, each
// one. The text has an error exactly when the test run, answering every question, stops with a
// format failure, and the first error is that failure.
//
// Warnings are what makes a test run otherwise than it looks: a gap in the numbers, texts that
// look like markers but are none, a marker given again, a value that runs on over another
// marker or that a half-width ";" ended early, the passed-over character when it is not ":", an
// answer that is empty, has spaces at an end or holds a line break, a message title without a
// message.
QuizReport checkQuiz(const QString& quizText);

// Lines and columns of a text, from 1, in characters; a line ends at CR LF, a lone CR or a lone
// LF, as an editor shows it.
class Lines {
public:
    explicit Lines(QStringView text);
    struct Place {
        qsizetype line = 1;
        qsizetype column = 1;
    };
    Place placeOf(qsizetype at) const;

private:
    std::vector<qsizetype> m_starts;
};

} // namespace orv::player::check
