#include "editor/editing/textunits.h"

#include "editor/editing/boundaries.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace orv::editor::editing {

namespace {

// The line that holds an offset: the offset of its first character, its length, its
// characters within kReach of the offset's column, and whether it is the last line.
struct LineAt {
    qsizetype start;
    qsizetype length;
    document::LineBuffer::LinePart part;
    bool last;
};

LineAt lineAt(const document::LineBuffer& buffer, qsizetype offset) {
    const qsizetype line = buffer.lineOf(buffer.positionFromLf(offset));
    const qsizetype start = buffer.lfPosition(buffer.lineStart(line));
    return {start, buffer.lineLength(line), buffer.linePart(line, offset - start, kReach),
            line + 1 == buffer.lineCount()};
}

TextSpan word(const document::LineBuffer::LinePart& w, qsizetype column) {
    const WordSpan span = wordAt(w.text, column - w.from);
    return {w.from + span.start, w.from + span.end};
}

// As a sentence finder cuts the line: from the sentence start at or before `column` to the
// next boundary after that start.
TextSpan sentence(const document::LineBuffer::LinePart& w, qsizetype column) {
    const qsizetype at = column - w.from;
    TextSpan span{w.from, w.from + w.text.size()};
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, w.text);
    finder.setPosition(at);
    qsizetype previous = at;
    if (!(finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem))
        previous = finder.toPreviousBoundary();
    const qsizetype next = finder.toNextBoundary();
    if (next != -1)
        span.end = w.from + next;
    if (previous != -1)
        span.start = w.from + previous;
    return span;
}

// Writes characters with each CR LF and each lone CR as "\n". A piece holds a line's end whole,
// as the line buffer gives its runs.
class LfWriter {
public:
    explicit LfWriter(char16_t* out) : m_begin(out), m_out(out) {}
    void append(QStringView piece) {
        const char16_t* p = piece.utf16();
        const char16_t* const end = p + piece.size();
        while (p < end) {
            const qsizetype cr = QStringView(p, end).indexOf(u'\r');
            const char16_t* const stop = cr < 0 ? end : p + cr;
            m_out = std::copy(p, stop, m_out);
            if (stop == end)
                return;
            *m_out++ = u'\n';
            p = stop + 1;
            if (p < end && *p == u'\n')
                ++p;
        }
    }
    qsizetype written() const { return m_out - m_begin; }

private:
    char16_t* m_begin;
    char16_t* m_out;
};

} // namespace

TextSpan unitAt(const document::LineBuffer& buffer, qsizetype offset, TextUnit unit) {
    if (unit == TextUnit::Whole)
        return {0, buffer.lfLength()};
    const LineAt line = lineAt(buffer, offset);
    const qsizetype column = offset - line.start;
    const qsizetype length = line.length;
    TextSpan span;
    switch (unit) {
    case TextUnit::Character:
        if (column < length)
            return {offset, line.start + line.part.from +
                                nextCharacter(line.part.text, column - line.part.from)};
        return {offset, line.last ? offset : offset + 1};
    case TextUnit::Word:
        span = word(line.part, column);
        break;
    case TextUnit::Sentence:
        span = sentence(line.part, column);
        break;
    case TextUnit::Paragraph:
    case TextUnit::Line:
    case TextUnit::Whole:
        span = {0, length};
        break;
    }
    return {line.start + span.start, line.start + span.end};
}

TextSpan unitBefore(const document::LineBuffer& buffer, qsizetype offset, TextUnit unit) {
    const TextSpan at = unitAt(buffer, offset, unit);
    return unitAt(buffer, at.start > 0 ? at.start - 1 : offset, unit);
}

TextSpan unitAfter(const document::LineBuffer& buffer, qsizetype offset, TextUnit unit) {
    return unitAt(buffer, unitAt(buffer, offset, unit).end, unit);
}

QString lfText(const document::LineBuffer& buffer, qsizetype start, qsizetype end) {
    const qsizetype from = buffer.positionFromLf(start);
    const qsizetype to = buffer.positionFromLf(end);
    if (to <= from)
        return QString();
    // Within the characters of one line (every unit but the whole text): one copy of them, the
    // rest of a long line left where it is.
    const qsizetype line = buffer.lineOf(from);
    if (to <= buffer.lineStart(line) + buffer.lineLength(line))
        return buffer.text(from, to - from);
    // Across line ends: the characters written once, each CR LF and each lone CR as "\n",
    // straight from the pieces the text is held in when it is the whole text.
    QString text(to - from, Qt::Uninitialized);
    LfWriter writer(reinterpret_cast<char16_t*>(text.data()));
    if (from == 0 && to == buffer.length()) {
        buffer.forEachRun([&](QStringView run, qsizetype) {
            writer.append(run);
            return true;
        });
    } else {
        writer.append(buffer.text(from, to - from));
    }
    text.truncate(writer.written());
    return text;
}

} // namespace orv::editor::editing
