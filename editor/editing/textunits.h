#pragma once

#include "editor/document/linebuffer.h"
#include "editor/editing/boundaries.h"

namespace orv::editor::editing {

// The pieces of a text that a screen reader reads by, found as a plain text box finds them,
// in the offsets that a screen reader counts (each line end one character, see
// LineBuffer::lfPosition). Each is found from the one line that holds the offset, so that a
// query costs the same on a text of any size; on a very long line a sentence or a word is
// looked for within kReach characters either side of the offset.
enum class TextUnit { Character, Word, Sentence, Paragraph, Line, Whole };

struct TextSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

// The unit that holds `offset` (0 <= offset <= lfLength()): a character is the grapheme
// cluster from `offset` (the line end after a line); a word is the word under the offset as a
// double click selects it (empty at a line's end after a blank); a line or paragraph is the
// line's characters without their end; a sentence as a sentence finder cuts the line;
// Whole is the whole text.
TextSpan unitAt(const document::LineBuffer& buffer, qsizetype offset, TextUnit unit);
// The unit before the one at `offset` (the one at `offset` again when that starts the text),
// and the one after it (found from its end), as a plain text box gives them.
TextSpan unitBefore(const document::LineBuffer& buffer, qsizetype offset, TextUnit unit);
TextSpan unitAfter(const document::LineBuffer& buffer, qsizetype offset, TextUnit unit);

// The characters of [start, end) in the same offsets, each line end as "\n".
QString lfText(const document::LineBuffer& buffer, qsizetype start, qsizetype end);

} // namespace orv::editor::editing
