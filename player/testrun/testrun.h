#pragma once

#include "player/testrun/testhost.h"

#include <QString>

// The test run: loading a quiz, starting the test, marking each answer and writing the grade
// report. Each operation runs on the state that the host holds and keeps nothing itself.
namespace orv::player::testrun {

// Reads the selected quiz file into the quiz text and shows its title and author. A file that
// cannot be read leaves every field as it was and is reported; the player goes on.
void loadQuiz(TestHost& host);

// Shows the author's message when the quiz has one, then question 1.
void startTest(TestHost& host);

// Marks the typed answer, records it and shows the next question; after the last one writes
// the grade report and ends the program.
void answer(TestHost& host);

// The report's place, read from the panel: the folder, a separator, the selected name, ".txt".
QString reportPath(const TestHost& host);

// Where a grade report that could not be written is kept: $XDG_STATE_HOME/orvello/reports
// (~/.local/state/orvello/reports without it), named by the time and the quiz file's name.
QString keptReportsFolder();

// Whether a typed answer counts as the right answer: the same characters after folding the
// input methods' JIS forms into the code page's own, and nothing else.
bool answerMatches(QStringView typed, QStringView right);

} // namespace orv::player::testrun
