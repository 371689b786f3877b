#include "player/quiz/extractfield.h"

namespace orv::player::quiz {

Field ExtractField(QStringView quizText, QStringView marker, qsizetype offset,
                   Terminator terminator) {
    const qsizetype at = quizText.indexOf(marker, 0, Qt::CaseSensitive);
    if (at < 0) {
        return Field{};
    }
    return fieldAt(quizText, at, offset, terminator);
}

Field fieldAt(QStringView quizText, qsizetype at, qsizetype offset, Terminator terminator) {
    Field field;
    // Offsets are never negative; a negative one would start before the marker.
    const qsizetype start = at + qMax<qsizetype>(offset, 0);
    field.markerAt = at + 1;
    field.valueStart = start + 1;
    const QStringView ending = terminator == Terminator::CrLf ? QStringView(u"\r\n") : u";";
    const qsizetype end = start < quizText.size() ? quizText.indexOf(ending, start) : -1;
    if (end < 0) {
        field.kind = Field::Unterminated;
        return field;
    }
    field.kind = Field::Found;
    field.terminatorAt = end + 1;
    field.value = quizText.sliced(start, end - start).toString();
    return field;
}

namespace {

qsizetype decimalLength(qint64 n) {
    qsizetype length = n < 0 ? 2 : 1;
    quint64 rest = n < 0 ? 0 - quint64(n) : quint64(n);
    while (rest >= 10) {
        rest /= 10;
        ++length;
    }
    return length;
}

} // namespace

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
    return 1 + decimalLength(n) + 1 + 1; // the length of answerMarker(n) and one more
}

} // namespace orv::player::quiz
