#pragma once

#include "player/quiz/extractfield.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <array>
#include <vector>

namespace orv::player::quiz {

// Where each marker of a quiz text first occurs, found in one pass over the text, so that a
// value is taken in time that does not grow with the text. extract() gives exactly what
// ExtractField gives on the same text: the index only says where the first occurrence of a
// marker stands.
//
// Indexed are the fixed markers of the header ("#title", "#teacher", "#mtitle:", "#mwindow:")
// and the numbered ones: every "#" that is followed by decimal digits and one more character
// starts exactly one numbered marker, "#" n "a" when that character is "a", "#" n "q:" when it
// is "q" followed by ":". Numbers written with a leading zero or with more than 19 digits are
// never the marker of a question number and are not indexed; any marker the index does not
// hold is searched for in the text, as ExtractField does.
class QuizIndex {
public:
    QuizIndex() = default; // the index of the empty text
    explicit QuizIndex(const QString& text);

    // The marker that starts at the 0-based position at of the text, as the index sees the
    // markers: one of the fixed ones, or "#" n "a" or "#" n "q:" with n written as the player
    // writes it. A marker's first occurrence is the first position at which this finds it; a
    // check of the text walks every occurrence with it.
    struct MarkerAt {
        enum Kind { None, Fixed, Question, Answer };
        Kind kind = None;
        int fixed = -1;       // Fixed: 0 "#title", 1 "#teacher", 2 "#mtitle:", 3 "#mwindow:"
        quint64 number = 0;   // Question, Answer
        qsizetype length = 0; // the marker's characters
    };
    static MarkerAt markerAt(QStringView text, qsizetype at);

    // The text indexed; it shares the storage of the string it was built from.
    const QString& text() const { return m_text; }
    // Whether this is the index of that very string (the same storage, not only equal text;
    // every empty text is the same).
    bool indexes(QStringView text) const {
        return text.size() == m_text.size() &&
               (text.isEmpty() || text.data() == m_text.constData());
    }

    // The 0-based position of the first occurrence of the marker, -1 when there is none.
    qsizetype find(QStringView marker) const;
    // ExtractField on the indexed text.
    Field extract(QStringView marker, qsizetype offset, Terminator terminator) const;

    // find(questionMarker(n)) and find(answerMarker(n)), without building the markers.
    qsizetype findQuestion(qint64 n) const;
    qsizetype findAnswer(qint64 n) const;
    // The field of the entry whose marker find() gave: fieldAt() on the indexed text, Absent
    // for -1.
    Field fieldAt(qsizetype markerAt, qsizetype offset, Terminator terminator) const;
    // The same with the value as a view into text(), valid while this index is.
    FieldView viewAt(qsizetype markerAt, qsizetype offset, Terminator terminator) const;

private:
    enum Kind { Question, Answer };
    // The kind and number of "#" digits "a" or "#" digits "q:" when the marker is exactly that
    // with the number written as the player writes it: no leading zero, at most 19 digits.
    static bool parseNumbered(QStringView marker, Kind& kind, quint64& n);
    void record(Kind kind, quint64 n, qsizetype at);
    qsizetype numbered(Kind kind, quint64 n) const;

    QString m_text;
    std::array<qsizetype, 4> m_fixed{-1, -1, -1, -1};
    // First positions by number: dense up to a bound that grows with the markers seen, the
    // rest in a hash, each number in one of the two. A dense entry is the position plus one
    // (0 for none), in 32 bits: positions beyond them go to the hash.
    std::array<std::vector<quint32>, 2> m_dense;
    std::array<QHash<quint64, qsizetype>, 2> m_sparse;
    std::array<qsizetype, 2> m_seen{0, 0};
};

} // namespace orv::player::quiz
