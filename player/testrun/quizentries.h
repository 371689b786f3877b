#pragma once

#include "player/quiz/quizindex.h"

#include <QString>
#include <QStringView>

// The entries of a quiz as the test run takes them, and the player's words for each format
// failure. The test run and the quiz check both read a quiz through these.
namespace orv::player::testrun {

// A fixed entry: its marker, the offset of its value and its terminator.
struct Entry {
    QStringView marker;
    qsizetype offset;
    quiz::Terminator terminator;
};

inline constexpr Entry kTitleEntry{u"#title", 7, quiz::Terminator::CrLf};
inline constexpr Entry kAuthorEntry{u"#teacher", 9, quiz::Terminator::CrLf};
inline constexpr Entry kMessageTitleEntry{u"#mtitle:", 8, quiz::Terminator::CrLf};
inline constexpr Entry kMessageEntry{u"#mwindow:", 9, quiz::Terminator::Semicolon};

// The titles of the boxes: a failure while the quiz is loaded, and one in the test.
QString headerErrorTitle();
QString mainErrorTitle();

// The boxes' texts.
QString noTitleText();    // タイトルがありません。(#title error)
QString noAuthorText();   // 作者名がありません。(#teacher error)
QString noQuestionText(); // 問題データがありません。(#nq error)
QString noAnswerText();   // 解答データがありません。(#na error)
// A value whose terminator is missing: 「#7q:」の値の後に「;」がありません。
QString unterminatedText(QStringView marker, quiz::Terminator terminator);

// Question n and its answer as the test run takes them through the index, with the positions
// of the entry.
quiz::Field questionField(const quiz::QuizIndex& index, qint64 n);
quiz::Field answerField(const quiz::QuizIndex& index, qint64 n);

} // namespace orv::player::testrun
