/*
 * Supplies the message texts for format failures, and takes question n or its answer from a quiz
 * index by pairing the marker's position with the offset and terminator of that kind of entry.
 */
#include "player/testrun/quizentries.h"

namespace orv::player::testrun {

QString headerErrorTitle() {
    return QStringLiteral("ヘッダ部読みこみエラー");
}

QString mainErrorTitle() {
    return QStringLiteral("メイン部読みこみエラー");
}

QString noTitleText() {
    return QStringLiteral("タイトルがありません。(#title error)");
}

QString noAuthorText() {
    return QStringLiteral("作者名がありません。(#teacher error)");
}

QString noQuestionText() {
    return QStringLiteral("問題データがありません。(#nq error)");
}

QString noAnswerText() {
    return QStringLiteral("解答データがありません。(#na error)");
}

// Every terminator but CrLf gets the wording with 「;」.
QString unterminatedText(QStringView marker, quiz::Terminator terminator) {
    return terminator == quiz::Terminator::CrLf
               ? QStringLiteral("「%1」の値の後に改行がありません。").arg(marker)
               : QStringLiteral("「%1」の値の後に「;」がありません。").arg(marker);
}

// When question n is missing, findQuestion() gives -1 and fieldAt() makes Absent of it, so no
// check is needed in between.
quiz::Field questionField(const quiz::QuizIndex& index, qint64 n) {
    return index.fieldAt(index.findQuestion(n), quiz::questionOffset(n),
                         quiz::Terminator::Semicolon);
}

quiz::Field answerField(const quiz::QuizIndex& index, qint64 n) {
    return index.fieldAt(index.findAnswer(n), quiz::answerOffset(n), quiz::Terminator::Semicolon);
}

} // namespace orv::player::testrun
