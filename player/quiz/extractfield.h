#pragma once

#include <QString>
#include <QStringView>

namespace orv::player::quiz {

enum class Terminator { CrLf, Semicolon };

// Outcome of one extraction from the quiz text. Positions are 1-based character positions.
struct Field {
    enum Kind { Found, Absent, Unterminated };
    Kind kind = Absent;
    QString value;              // Found only
    qsizetype markerAt = 0;     // Found, Unterminated
    qsizetype valueStart = 0;   // Found, Unterminated
    qsizetype terminatorAt = 0; // Found only
};

// Finds the first occurrence of the marker in the whole text; the value starts offset
// characters after the marker's first character and ends before the first terminator at or
// after that start. Absent when the marker does not occur, Unterminated when no terminator
// follows the start.
Field ExtractField(QStringView quizText, QStringView marker, qsizetype offset,
                   Terminator terminator);

// The entry whose marker stands at the 0-based position markerAt of the text: the value starts
// offset characters after it and ends before the first terminator at or after that start.
// ExtractField's steps after the marker has been found; never Absent.
Field fieldAt(QStringView quizText, qsizetype markerAt, qsizetype offset, Terminator terminator);

// fieldAt's kind and value, the value as a view into quizText instead of a copy of it: for the
// callers that only read it, valid as long as that text is.
struct FieldView {
    Field::Kind kind = Field::Absent;
    QStringView value; // Found only
};
FieldView fieldViewAt(QStringView quizText, qsizetype markerAt, qsizetype offset,
                      Terminator terminator);

// Markers and offsets of question n and of its answer (n from 1). The offsets follow the
// markers' lengths: a question's value follows its marker directly, an answer's after one
// passed-over character; for 1 to 99 that gives 4 and 5.
QString questionMarker(qint64 n);
qsizetype questionOffset(qint64 n);
QString answerMarker(qint64 n);
qsizetype answerOffset(qint64 n);

} // namespace orv::player::quiz
