#include "editor/editing/boundaries.h"

#include <QTextBoundaryFinder>

namespace orv::editor::editing {

namespace {

// Grapheme clusters are looked for within this many characters around the caret, so that a
// move on a line of any length costs the same.
constexpr qsizetype kWindow = 128;

} // namespace

bool isWordSeparator(QChar c) {
    switch (c.unicode()) {
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u':':
    case u';':
    case u'-':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'=':
    case u'/':
    case u'+':
    case u'%':
    case u'&':
    case u'^':
    case u'*':
    case u'\'':
    case u'"':
    case u'`':
    case u'~':
    case u'|':
    case u'\\':
        return true;
    default:
        return false;
    }
}

bool isBlank(QChar c) {
    return c.isSpace();
}

// The next (forward) or previous character boundary from position, found in a window of the
// line around it; the window's edge when there is none inside it.
qsizetype characterBoundary(QStringView line, qsizetype position, bool forward) {
    const qsizetype from = qMax<qsizetype>(0, position - kWindow);
    const qsizetype to = qMin(line.size(), position + kWindow);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.mid(from, to - from));
    finder.setPosition(position - from);
    const qsizetype found = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    return found < 0 ? (forward ? to : from) : from + found;
}

qsizetype nextCharacter(QStringView line, qsizetype position) {
    if (position >= line.size())
        return line.size();
    return characterBoundary(line, position, true);
}

qsizetype previousCharacter(QStringView line, qsizetype position) {
    if (position <= 0)
        return 0;
    return characterBoundary(line, qMin(position, line.size()), false);
}

qsizetype previousCodePoint(QStringView line, qsizetype position) {
    if (position <= 0)
        return 0;
    --position;
    if (position > 0 && line[position].isLowSurrogate() && line[position - 1].isHighSurrogate())
        --position;
    return position;
}

namespace {

// What a character is to the word moves: a blank ends every word; the other kinds each make
// runs of their own.
enum class Kind : quint8 { Blank, Separator, Word };

Kind kindOf(QChar c) {
    if (isBlank(c))
        return Kind::Blank;
    return isWordSeparator(c) ? Kind::Separator : Kind::Word;
}

// The end of the run of one kind that starts at `position` (`position` itself at a blank).
qsizetype runEnd(QStringView line, qsizetype position) {
    const qsizetype length = line.size();
    if (position >= length)
        return position;
    const Kind kind = kindOf(line[position]);
    if (kind == Kind::Blank)
        return position;
    while (position < length && kindOf(line[position]) == kind)
        ++position;
    return position;
}

// The start of the run of one kind that ends at `position` (`position` itself after a blank).
qsizetype runStart(QStringView line, qsizetype position) {
    if (position <= 0)
        return position;
    const Kind kind = kindOf(line[position - 1]);
    if (kind == Kind::Blank)
        return position;
    while (position > 0 && kindOf(line[position - 1]) == kind)
        --position;
    return position;
}

} // namespace

qsizetype nextWord(QStringView line, qsizetype position) {
    const qsizetype length = line.size();
    if (position < 0 || position >= length)
        return position;
    position = runEnd(line, position);
    while (position < length && isBlank(line[position]))
        ++position;
    return position;
}

qsizetype previousWord(QStringView line, qsizetype position) {
    if (position <= 0 || position > line.size())
        return position;
    while (position > 0 && isBlank(line[position - 1]))
        --position;
    return runStart(line, position);
}

qsizetype startOfWord(QStringView line, qsizetype position) {
    if (position == 0)
        return 0;
    const qsizetype length = line.size();
    if (position == length && (isBlank(line[position - 1]) || isWordSeparator(line[position - 1])))
        return -1;
    if (position < length)
        ++position;
    return previousWord(line, position);
}

qsizetype endOfWord(QStringView line, qsizetype position) {
    if (position >= line.size())
        return -1;
    return runEnd(line, position);
}

WordSpan wordAt(QStringView line, qsizetype position) {
    qsizetype start = startOfWord(line, position);
    if (start < 0)
        start = position;
    const qsizetype end = endOfWord(line, start);
    return {start, end < 0 ? start : end};
}

} // namespace orv::editor::editing
