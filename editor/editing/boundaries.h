#pragma once

#include <QStringView>

namespace orv::editor::editing {

// The places within one line (its characters without the line end) that a plain text box's
// caret stops at. Character moves go by grapheme clusters; word moves stop as the text layout
// stops them (at the edges of runs of punctuation, after the blanks that follow a word, and at
// the line's two ends) and, in Japanese text, where the kind of character changes: kanji,
// hiragana, katakana, full-width Latin letters and digits, half-width katakana, other letters
// and digits, punctuation and symbols each make words of their own (日本語|の|テキスト), the long
// vowel, iteration and voiced sound marks and combining marks staying with the run before them.

// The grapheme boundary after `position` (the line's length at its end).
qsizetype nextCharacter(QStringView line, qsizetype position);
// The grapheme boundary before `position` (0 at the start).
qsizetype previousCharacter(QStringView line, qsizetype position);
// The start of the code point before `position`: Backspace removes one code point, a
// surrogate pair whole.
qsizetype previousCodePoint(QStringView line, qsizetype position);

// Ctrl+Right: past the word (or the run of punctuation) at `position` and the blanks after it.
qsizetype nextWord(QStringView line, qsizetype position);
// Ctrl+Left: back over blanks, then to the start of the word or run of punctuation before.
qsizetype previousWord(QStringView line, qsizetype position);
// The start and end of the word under `position`, as a double click selects it; start > end
// (both -1) when `position` is at the line's end after a blank or punctuation.
qsizetype startOfWord(QStringView line, qsizetype position);
qsizetype endOfWord(QStringView line, qsizetype position);
// The word that a double click at `position` selects, as a text cursor selects the word under
// it: to the word's start (where the caret is when it has none), then to its end.
struct WordSpan {
    qsizetype start;
    qsizetype end;
};
WordSpan wordAt(QStringView line, qsizetype position);

// How far around a place its character, word or sentence is looked for: on a line longer
// than this either side, the stops are found within that reach (a word longer than it ends at
// its edge), so that a move or a query costs the same on a line of any length.
inline constexpr qsizetype kReach = 32768;

// A character of the ASCII range that ends a word on its own (its punctuation).
bool isWordSeparator(QChar c);
bool isBlank(QChar c);

} // namespace orv::editor::editing
