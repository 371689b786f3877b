#include "player/quiz/quizindex.h"

#include "player/quiz/charscan.h"

#include <algorithm>

namespace orv::player::quiz {

namespace {

constexpr std::array<QStringView, 4> kFixed{u"#title", u"#teacher", u"#mtitle:", u"#mwindow:"};

// Numbers up to 19 digits fit in 64 bits; every question number the player asks for does.
constexpr qsizetype kMaxDigits = 19;
// The dense table reaches this far beyond twice the markers seen so far, so that the numbers
// of an ordinary quiz all land in it while scattered large ones cannot make it huge.
constexpr quint64 kDenseSlack = 1024;
// Positions from this one on do not fit a dense entry (the position plus one in 32 bits).
constexpr quint64 kNoDense = 0xFFFFFFFFu;

bool isDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

} // namespace

bool QuizIndex::parseNumbered(QStringView marker, Kind& kind, quint64& n) {
    if (marker.size() < 3 || marker[0] != u'#' || marker[1] == u'0') {
        return false;
    }
    qsizetype j = 1;
    quint64 value = 0;
    while (j < marker.size() && isDigit(marker[j])) {
        value = value * 10 + (marker[j].unicode() - u'0');
        ++j;
        if (j - 1 > kMaxDigits) {
            return false;
        }
    }
    if (j == 1) {
        return false;
    }
    const QStringView rest = marker.sliced(j);
    if (rest == u"a") {
        kind = Answer;
    } else if (rest == u"q:") {
        kind = Question;
    } else {
        return false;
    }
    n = value;
    return true;
}

namespace {

// QuizIndex::markerAt(), inline for the index's own pass.
inline QuizIndex::MarkerAt classify(QStringView view, qsizetype at) {
    QuizIndex::MarkerAt found;
    const qsizetype size = view.size();
    if (at < 0 || at + 1 >= size || view[at] != u'#') {
        return found;
    }
    const QChar next = view[at + 1];
    if (next == u't' || next == u'm') {
        // The four fixed markers differ in their second or third character: at most one
        // starts here.
        for (std::size_t i = 0; i < kFixed.size(); ++i) {
            if (view.sliced(at).startsWith(kFixed[i])) {
                found.kind = QuizIndex::MarkerAt::Fixed;
                found.fixed = int(i);
                found.length = kFixed[i].size();
                return found;
            }
        }
        return found;
    }
    if (!isDigit(next) || next == u'0') {
        return found;
    }
    qsizetype j = at + 1;
    quint64 n = 0;
    while (j < size && isDigit(view[j])) {
        if (j - at <= kMaxDigits) {
            n = n * 10 + (view[j].unicode() - u'0');
        }
        ++j;
    }
    // j is past the digits; the marker needs one more character after them.
    if (j - at - 1 > kMaxDigits || j >= size) {
        return found;
    }
    if (view[j] == u'a') {
        found.kind = QuizIndex::MarkerAt::Answer;
        found.length = j + 1 - at;
    } else if (view[j] == u'q' && j + 1 < size && view[j + 1] == u':') {
        found.kind = QuizIndex::MarkerAt::Question;
        found.length = j + 2 - at;
    } else {
        return found;
    }
    found.number = n;
    return found;
}

} // namespace

QuizIndex::MarkerAt QuizIndex::markerAt(QStringView text, qsizetype at) {
    return classify(text, at);
}

QuizIndex::QuizIndex(const QString& text) : m_text(text) {
    const QStringView view(m_text);
    for (qsizetype at = detail::indexOfChar(view, u'#', 0); at >= 0;
         at = detail::indexOfChar(view, u'#', at + 1)) {
        const MarkerAt found = classify(view, at);
        switch (found.kind) {
        case MarkerAt::None:
            break;
        case MarkerAt::Fixed:
            if (m_fixed[found.fixed] < 0) {
                m_fixed[found.fixed] = at;
            }
            break;
        case MarkerAt::Question:
            record(Question, found.number, at);
            break;
        case MarkerAt::Answer:
            record(Answer, found.number, at);
            break;
        }
    }
    for (auto& dense : m_dense) {
        while (!dense.empty() && dense.back() == 0) {
            dense.pop_back();
        }
        dense.shrink_to_fit();
    }
}

void QuizIndex::record(Kind kind, quint64 n, qsizetype at) {
    std::vector<quint32>& dense = m_dense[kind];
    QHash<quint64, qsizetype>& sparse = m_sparse[kind];
    const quint64 bound = kDenseSlack + 2 * quint64(++m_seen[kind]);
    if (at < qsizetype(kNoDense) && (n < dense.size() || n <= bound)) {
        if (n >= dense.size()) {
            // Grown by half at a time (within the bound), not one slot per new number.
            const quint64 grown = std::min<quint64>(bound + 1, dense.size() + dense.size() / 2);
            dense.resize(std::max<quint64>(n + 1, grown), 0);
        }
        // A number seen while the dense table was shorter stays where it was put first.
        if (dense[n] == 0 && (sparse.isEmpty() || !sparse.contains(n))) {
            dense[n] = quint32(at + 1);
        }
        return;
    }
    if (n < dense.size() && dense[n] != 0) {
        return; // first seen at a position that fits the dense table
    }
    if (!sparse.contains(n)) {
        sparse.insert(n, at);
    }
}

qsizetype QuizIndex::numbered(Kind kind, quint64 n) const {
    const std::vector<quint32>& dense = m_dense[kind];
    if (n < dense.size() && dense[n] != 0) {
        return qsizetype(dense[n]) - 1;
    }
    return m_sparse[kind].value(n, -1);
}

qsizetype QuizIndex::find(QStringView marker) const {
    for (std::size_t i = 0; i < kFixed.size(); ++i) {
        if (marker == kFixed[i]) {
            return m_fixed[i];
        }
    }
    Kind kind{};
    quint64 n = 0;
    if (parseNumbered(marker, kind, n)) {
        return numbered(kind, n);
    }
    return QStringView(m_text).indexOf(marker);
}

Field QuizIndex::extract(QStringView marker, qsizetype offset, Terminator terminator) const {
    return fieldAt(find(marker), offset, terminator);
}

qsizetype QuizIndex::findQuestion(qint64 n) const {
    // Numbers below 1 are written with a "-" or as "0", which the index does not hold.
    return n >= 1 ? numbered(Question, quint64(n)) : find(questionMarker(n));
}

qsizetype QuizIndex::findAnswer(qint64 n) const {
    return n >= 1 ? numbered(Answer, quint64(n)) : find(answerMarker(n));
}

Field QuizIndex::fieldAt(qsizetype markerAt, qsizetype offset, Terminator terminator) const {
    if (markerAt < 0) {
        return Field{};
    }
    return quiz::fieldAt(m_text, markerAt, offset, terminator);
}

FieldView QuizIndex::viewAt(qsizetype markerAt, qsizetype offset, Terminator terminator) const {
    if (markerAt < 0) {
        return FieldView{};
    }
    return fieldViewAt(m_text, markerAt, offset, terminator);
}

} // namespace orv::player::quiz
