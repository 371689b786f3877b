/*
 * Cuts values out of a quiz text: a marker's position plus an offset gives the start, the next
 * terminator the end. ExtractField searches for the marker and passes on to fieldAt; fieldViewAt
 * takes the same two steps through the shared helpers, so both agree on kind and value. Positions
 * are 0-based until fieldAt stores them.
 */
#include "player/quiz/extractfield.h"

#include "player/quiz/charscan.h"

namespace orv::player::quiz {

Field ExtractField(QStringView quizText, QStringView marker, qsizetype offset,
                   Terminator terminator) {
    const qsizetype at = quizText.indexOf(marker, 0, Qt::CaseSensitive);
    if (at < 0) {
        return Field{};
    }
    return fieldAt(quizText, at, offset, terminator);
}

namespace {

// Where the value that starts at start ends: before the first terminator at or after it; -1
// when none follows.
qsizetype terminatorFrom(QStringView quizText, qsizetype start, Terminator terminator) {
    // Reached when a marker ends the text: "#3a" with offset 4 starts one past the size.
    if (start >= quizText.size()) {
        return -1;
    }
    return terminator == Terminator::CrLf ? quizText.indexOf(u"\r\n", start)
                                          : detail::indexOfChar(quizText, u';', start);
}

qsizetype decimalLength(qint64 n) {
    qsizetype length = n < 0 ? 2 : 1;
    // Negated as unsigned, since the smallest qint64 has no positive counterpart; -12 counts 2,
    // then 3 with its second digit.
    quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
    while (rest >= 10) {
        rest /= 10;
        ++length;
    }
    return length;
}

// Offsets are never negative; a negative one would start before the marker.
qsizetype valueStartOf(qsizetype at, qsizetype offset) {
    return at + qMax<qsizetype>(offset, 0);
}

} // namespace

Field fieldAt(QStringView quizText, qsizetype at, qsizetype offset, Terminator terminator) {
    Field field;
    // For "#1q:Hi;" at 0 with offset 4, start is 4 and end 6: stored as 1, 5 and 7, value "Hi". A
    // terminator right at start gives Found with an empty value.
    const qsizetype start = valueStartOf(at, offset);
    field.markerAt = at + 1;
    field.valueStart = start + 1;
    const qsizetype end = terminatorFrom(quizText, start, terminator);
    if (end < 0) {
        field.kind = Field::Unterminated;
        return field;
    }
    field.kind = Field::Found;
    field.terminatorAt = end + 1;
    field.value = quizText.sliced(start, end - start).toString();
    return field;
}

FieldView fieldViewAt(QStringView quizText, qsizetype at, qsizetype offset, Terminator terminator) {
    const qsizetype start = valueStartOf(at, offset);
    const qsizetype end = terminatorFrom(quizText, start, terminator);
    if (end < 0) {
        return {Field::Unterminated, {}};
    }
    return {Field::Found, quizText.sliced(start, end - start)};
}

QString questionMarker(qint64 n) {
    return QLatin1Char('#') + QString::number(n) + QLatin1String("q:");
}

qsizetype questionOffset(qint64 n) {
    return 1 + decimalLength(n) + 2; // the length of questionMarker(n)
}

QString answerMarker(qint64 n) {
    return QLatin1Char('#') + QString::number(n) + QLatin1Char('a');
}

qsizetype answerOffset(qint64 n) {
    // For 12: "#12a" is 4 long, so the value starts at 5.
    return 1 + decimalLength(n) + 1 + 1; // the length of answerMarker(n) and one more
}

} // namespace orv::player::quiz
