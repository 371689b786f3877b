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

// What a character is to the word moves. A blank ends every word; a word is a run of
// characters of one kind, so that it ends where the kind changes, as Japanese text is read
// (日本語|の|テキスト). Text of one kind (ASCII, one script) keeps the plain text box's words:
// ASCII letters, digits and every other character but the separators are one kind, Other.
enum class Kind : quint8 {
    Blank,
    Separator, // ASCII separators, and punctuation and symbols beyond ASCII (、。「」・＃)
    Kanji,     // with 〆 and 〇
    Hiragana,
    Katakana,
    FullWidthAlnum, // full-width Latin letters and digits
    HalfWidthKana,
    Other,
    // The long vowel marks, the iteration marks (々ゝゞヽヾ), the voiced sound marks, combining
    // marks and the second half of a surrogate pair: of the kind of the run before them.
    Continuation,
};

bool inRange(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

// The kind of a continuation that starts a run (after a blank or at the line's start).
Kind startKind(char32_t c) {
    switch (c) {
    case 0x30FC: // ー
    case 0x30FD:
    case 0x30FE:
        return Kind::Katakana;
    case 0x3005: // 々
    case 0x303B:
        return Kind::Kanji;
    case 0x309B:
    case 0x309C:
    case 0x309D: // ゝ
    case 0x309E:
        return Kind::Hiragana;
    case 0xFF70: // ｰ
    case 0xFF9E:
    case 0xFF9F:
        return Kind::HalfWidthKana;
    default:
        return Kind::Other;
    }
}

// The kind of the character at `i` by itself.
Kind naturalKind(QStringView line, qsizetype i) {
    const QChar c = line[i];
    const char16_t u = c.unicode();
    if (u < 0x80) {
        if (isBlank(c))
            return Kind::Blank;
        return isWordSeparator(c) ? Kind::Separator : Kind::Other;
    }
    // The common kanji and kana first: none of them is a blank, a mark or a surrogate.
    if (inRange(u, 0x4E00, 0x9FFF))
        return Kind::Kanji;
    if (inRange(u, 0x3041, 0x3098))
        return Kind::Hiragana;
    if (inRange(u, 0x30A1, 0x30FA))
        return Kind::Katakana;
    if (isBlank(c))
        return Kind::Blank;
    char32_t code = u;
    if (c.isLowSurrogate())
        return i > 0 && line[i - 1].isHighSurrogate() ? Kind::Continuation : Kind::Other;
    if (c.isHighSurrogate()) {
        if (i + 1 >= line.size() || !line[i + 1].isLowSurrogate())
            return Kind::Other;
        code = QChar::surrogateToUcs4(c, line[i + 1]);
        if (inRange(code, 0x20000, 0x3FFFF))
            return Kind::Kanji;
    }
    if (startKind(code) != Kind::Other || code == 0x3099 || code == 0x309A)
        return Kind::Continuation;
    if (inRange(code, 0x4E00, 0x9FFF) || inRange(code, 0x3400, 0x4DBF) ||
        inRange(code, 0xF900, 0xFAFF) || code == 0x3006 || code == 0x3007)
        return Kind::Kanji;
    if (inRange(code, 0x3041, 0x309F))
        return Kind::Hiragana;
    if (inRange(code, 0x30A1, 0x30FA) || code == 0x30FF || inRange(code, 0x31F0, 0x31FF))
        return Kind::Katakana;
    if (inRange(code, 0xFF10, 0xFF19) || inRange(code, 0xFF21, 0xFF3A) ||
        inRange(code, 0xFF41, 0xFF5A))
        return Kind::FullWidthAlnum;
    if (inRange(code, 0xFF66, 0xFF9D))
        return Kind::HalfWidthKana;
    switch (QChar::category(code)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return Kind::Continuation;
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return Kind::Separator;
    default:
        return Kind::Other;
    }
}

// The kind of the character at `i` within its run: a continuation takes the kind of the
// character before it.
Kind kindAt(QStringView line, qsizetype i) {
    Kind kind = naturalKind(line, i);
    if (kind != Kind::Continuation)
        return kind;
    qsizetype first = i;
    while (first > 0) {
        const Kind before = naturalKind(line, first - 1);
        if (before == Kind::Blank)
            break;
        if (before != Kind::Continuation)
            return before;
        --first;
    }
    const QChar c = line[first];
    return c.isLowSurrogate() ? Kind::Other : startKind(c.unicode());
}

// The end of the run of one kind that starts at `position` (`position` itself at a blank).
qsizetype runEnd(QStringView line, qsizetype position) {
    const qsizetype length = line.size();
    if (position >= length)
        return position;
    const Kind kind = kindAt(line, position);
    if (kind == Kind::Blank)
        return position;
    ++position;
    while (position < length) {
        const Kind next = naturalKind(line, position);
        if (next != kind && next != Kind::Continuation)
            break;
        ++position;
    }
    return position;
}

// The start of the run of one kind that ends at `position` (`position` itself after a blank).
qsizetype runStart(QStringView line, qsizetype position) {
    if (position <= 0)
        return position;
    const Kind kind = kindAt(line, position - 1);
    if (kind == Kind::Blank)
        return position;
    // Continuations are the run's only once the character they follow is; at the line's start
    // or after a blank they are the run's when they start one of its kind.
    qsizetype start = position;
    qsizetype i = position;
    while (i > 0) {
        const Kind before = naturalKind(line, i - 1);
        if (before == Kind::Continuation) {
            --i;
            continue;
        }
        if (before == Kind::Blank)
            break;
        if (before != kind)
            return start;
        start = --i;
    }
    return kindAt(line, i) == kind ? i : start;
}

bool endsNoWord(QStringView line, qsizetype i) {
    const Kind kind = kindAt(line, i);
    return kind == Kind::Blank || kind == Kind::Separator;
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
    if (position == length && endsNoWord(line, position - 1))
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
