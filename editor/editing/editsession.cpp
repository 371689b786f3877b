/*
 * Carries out edits on a line buffer and keeps caret, tracked selections and undo history in step
 * with it. Edits other than setText go through the recorded calls, which change the buffer by the
 * raw calls and then add to the undo stack or merge into its last command; undoRedo replays
 * through the same raw calls. The piece list mirrors the buffer, its lengths adding up to the
 * text's, and gives each character a place in a growing numbering that decides which edits merge.
 * The raw calls leave caret and anchor alone, so their callers set them afterwards.
 */
#include "editor/editing/editsession.h"

#include "editor/editing/boundaries.h"

#include <algorithm>

namespace orv::editor::editing {

namespace {

bool hasLineEnd(QStringView text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

EditSession::EditSession(QObject* parent)
    : QObject(parent), m_buffer(std::make_unique<document::LineBuffer>()) {
    resetPieces();
}

EditSession::~EditSession() = default;

EditSession::Operation::~Operation() {
    // Nested operations only lower the depth; the outermost one reports. The flag is cleared
    // before the signal so that a slot which edits the text starts a fresh operation with its own
    // edited().
    if (--m_session.m_depth == 0 && m_session.m_changed) {
        m_session.m_changed = false;
        emit m_session.edited();
    }
}

void EditSession::setText(QString text, std::shared_ptr<const textfile::KeptBytes> kept,
                          document::LineScan* lines) {
    // Declared first, so it is destroyed last: edited() goes out after textChanged and
    // cursorChanged below.
    const Operation operation(*this);
    const qsizetype removed = m_buffer->length();
    m_buffer->setText(std::move(text), std::move(kept), lines);
    m_stack.clear();
    m_undoState = 0;
    m_block = 0;
    m_blockCursor = -1;
    // Must follow the buffer's setText, since the new piece list is sized from the buffer's
    // length.
    resetPieces();
    m_position = m_anchor = 0;
    // A new text has nothing of the old one: kept selections collapse to its start, as a text
    // cursor's do when its document is cleared.
    for (Tracked* t : m_tracked)
        t->anchor = t->position = 0;
    m_changed = true;
    emit textChanged(0, removed, m_buffer->length());
    emit cursorChanged();
}

void EditSession::replaceText(QStringView text) {
    const Operation operation(*this);
    beginBlock();
    // Remembers the caret for undo. With the caret at 2, the removal at 0 makes record() store a
    // CursorMoved to 2 first; undo reaches that command last and so ends with the caret at 2.
    m_blockCursor = m_position;
    setCursor(0, m_buffer->length());
    removeSelectedText();
    insertRecorded(0, text);
    setCursor(text.size(), text.size());
    endBlock();
}

QString EditSession::selectedText() const {
    return m_buffer->text(selectionStart(), selectionEnd() - selectionStart());
}

qsizetype EditSession::snap(qsizetype position) const {
    position = std::clamp<qsizetype>(position, 0, m_buffer->length());
    const qsizetype line = m_buffer->lineOf(position);
    const qsizetype end = m_buffer->lineStart(line) + m_buffer->lineLength(line);
    // Only a two-character line end has a position strictly inside it. In "ab\r\ncd" position 3
    // becomes 2, while 2 and 4 stay.
    if (position > end &&
        position < end + document::LineBuffer::lineEndLength(m_buffer->lineEnd(line)))
        return end;
    return position;
}

// Takes positions as they are, without snapping, and is silent when nothing changes; callers that
// need a signal regardless must arrange it themselves.
void EditSession::setCursor(qsizetype anchor, qsizetype position) {
    if (anchor == m_anchor && position == m_position)
        return;
    m_anchor = anchor;
    m_position = position;
    emit cursorChanged();
}

void EditSession::setPosition(qsizetype position, Mode mode) {
    position = snap(position);
    setCursor(mode == Mode::KeepAnchor ? m_anchor : position, position);
}

void EditSession::setSelection(qsizetype anchor, qsizetype position) {
    setCursor(snap(anchor), snap(position));
}

// Works in three coordinates: buffer position, column in the line, and index in the fetched part.
// The boundary functions see only the part, so the column goes in less part.from and partStart is
// added to what comes back. Character and word moves step over a line end as a whole: in
// "ab\r\ncd" NextCharacter from 2 gives 4, and PreviousCharacter from 4 gives 2. At either end of
// the text they return `from`.
qsizetype EditSession::target(Move move, qsizetype from) const {
    const qsizetype line = m_buffer->lineOf(from);
    const qsizetype start = m_buffer->lineStart(line);
    const qsizetype column = from - start;
    const qsizetype end = start + m_buffer->lineLength(line);
    // The stops are looked for within kReach of the place (the whole of an ordinary line).
    const document::LineBuffer::LinePart part = m_buffer->linePart(line, column, kReach);
    const QStringView text = part.text;
    const qsizetype partStart = start + part.from;
    const qsizetype partColumn = column - part.from;
    const bool lastLine = line + 1 == m_buffer->lineCount();
    switch (move) {
    case Move::NextCharacter:
        if (from == end)
            return lastLine ? from : m_buffer->lineStart(line + 1);
        return partStart + nextCharacter(text, partColumn);
    case Move::PreviousCharacter:
        if (from == start)
            return line == 0 ? from
                             : m_buffer->lineStart(line - 1) + m_buffer->lineLength(line - 1);
        return partStart + previousCharacter(text, partColumn);
    case Move::NextWord:
        if (from == end)
            return lastLine ? from : m_buffer->lineStart(line + 1);
        return partStart + nextWord(text, partColumn);
    case Move::PreviousWord:
        if (from == start)
            return line == 0 ? from
                             : m_buffer->lineStart(line - 1) + m_buffer->lineLength(line - 1);
        return partStart + previousWord(text, partColumn);
    case Move::StartOfLine:
        return start;
    case Move::EndOfLine:
        return end;
    case Move::Start:
        return 0;
    case Move::End:
        return m_buffer->length();
    }
    return from;
}

bool EditSession::move(Move move, Mode mode) {
    const qsizetype oldPosition = m_position;
    const qsizetype oldAnchor = m_anchor;
    qsizetype position;
    // Without KeepAnchor, a character move first collapses a selection to its edge: with 2..5
    // selected, NextCharacter lands on 5, not 6, wherever the caret was.
    if (mode == Mode::MoveAnchor && hasSelection() && move == Move::NextCharacter)
        position = selectionEnd();
    else if (mode == Mode::MoveAnchor && hasSelection() && move == Move::PreviousCharacter)
        position = selectionStart();
    else
        position = target(move, m_position);
    setPosition(position, mode);
    // The anchor is compared too, because dropping a selection can leave the caret where it stood.
    return m_position != oldPosition || m_anchor != oldAnchor;
}

// Edits

void EditSession::beginBlock() {
    // Blocks nest by count: commands recorded while the count is above zero are marked as parts of
    // one edit, and only the outermost endBlock closes it.
    ++m_block;
}

void EditSession::endBlock() {
    if (--m_block > 0)
        return;
    // The last command may predate a block that recorded nothing. A single edit is left unmarked
    // then, and marking an earlier block's last command again changes nothing.
    if (m_undoState > 0 && m_stack[std::size_t(m_undoState - 1)].blockPart)
        m_stack[std::size_t(m_undoState - 1)].blockEnd = true;
    m_blockCursor = -1;
}

void EditSession::insertText(QStringView text, bool paste) {
    const Operation operation(*this);
    if (text.isEmpty()) {
        // Empty typed text still deletes the selection, whereas an empty paste leaves it in place.
        if (!paste)
            removeSelectedText();
        return;
    }
    // Plain typing without a selection stays outside a block, which lets consecutive keystrokes
    // merge into one undo step.
    const bool block = paste || hasSelection() || hasLineEnd(text);
    if (block)
        beginBlock();
    removeSelectedText();
    const qsizetype at = m_position;
    // Read by insertRecorded, which lets typing follow on from a paste with several lines but not
    // from typed text with line ends.
    m_pasting = paste;
    insertRecorded(at, text);
    m_pasting = false;
    setCursor(at + text.size(), at + text.size());
    if (block)
        endBlock();
}

void EditSession::insertLineEnd() {
    const Operation operation(*this);
    beginBlock();
    removeSelectedText();
    const qsizetype at = m_position;
    insertRecorded(at, u"\r\n");
    setCursor(at + 2, at + 2);
    endBlock();
}

void EditSession::deletePreviousCharacter() {
    const Operation operation(*this);
    if (hasSelection()) {
        removeSelectedText();
        return;
    }
    if (m_position == 0)
        return;
    const qsizetype line = m_buffer->lineOf(m_position);
    const qsizetype start = m_buffer->lineStart(line);
    qsizetype from;
    if (m_position == start) {
        // The caret is past 0 here, so a previous line exists. Starting at the end of its content
        // takes the whole line end: in "ab\r\ncd" with the caret at 4, characters 2 and 3 go.
        from = m_buffer->lineStart(line - 1) + m_buffer->lineLength(line - 1);
    } else {
        // A code point is at most the two characters before the caret.
        const document::LineBuffer::LinePart part = m_buffer->linePart(line, m_position - start, 2);
        from = start + part.from + previousCodePoint(part.text, m_position - start - part.from);
    }
    removeRecorded(from, m_position - from, false);
    setCursor(from, from);
}

void EditSession::deleteNextCharacter() {
    const Operation operation(*this);
    if (hasSelection()) {
        removeSelectedText();
        return;
    }
    const qsizetype to = target(Move::NextCharacter, m_position);
    if (to == m_position)
        return;
    removeRecorded(m_position, to - m_position, true);
    // The caret keeps its position when text after it goes, so setCursor would see no change and
    // send nothing.
    emit cursorChanged();
}

void EditSession::removeSelectedText() {
    const Operation operation(*this);
    if (!hasSelection())
        return;
    const qsizetype start = selectionStart();
    // With the caret at the front of the selection, the removal is recorded so that tracked places
    // there stay in front of the text when undo restores it.
    const bool keepCursor = m_position < m_anchor;
    beginBlock();
    removeRecorded(start, selectionEnd() - start, keepCursor);
    setCursor(start, start);
    endBlock();
}

void EditSession::moveSelection(qsizetype position, bool copy) {
    const Operation operation(*this);
    if (!hasSelection())
        return;
    position = snap(position);
    const QString text = selectedText();
    const qsizetype start = selectionStart();
    const qsizetype end = selectionEnd();
    // Moving a selection into itself or to either of its edges does nothing; a copy may go there.
    if (!copy && position >= start && position <= end)
        return;
    beginBlock();
    m_blockCursor = position;
    qsizetype at = position;
    if (!copy) {
        removeSelectedText();
        // A target behind the selection slides back by the removed length. Moving "bc" (1..3) of
        // "abcdef" to 5 first leaves "adef", so it goes in at 3 and gives "adebcf" with 3..5
        // selected.
        if (at > end)
            at -= end - start;
    }
    setCursor(at, at);
    beginBlock();
    insertRecorded(at, text);
    endBlock();
    setCursor(at, at + text.size());
    endBlock();
}

// Keeps the bare pointer without owning it, so the caller must untrack it before it is destroyed.
// Adding it twice would shift it twice per edit, hence the search.
void EditSession::track(Tracked* tracked) {
    if (std::find(m_tracked.begin(), m_tracked.end(), tracked) == m_tracked.end())
        m_tracked.push_back(tracked);
}

void EditSession::untrack(Tracked* tracked) {
    m_tracked.erase(std::remove(m_tracked.begin(), m_tracked.end(), tracked), m_tracked.end());
}

void EditSession::insertRaw(qsizetype position, QStringView text, const Pieces& pieces,
                            bool keepCursor) {
    const qsizetype n = text.size();
    for (Tracked* t : m_tracked) {
        // A tracked place exactly at the insertion moves behind the new text unless keepCursor is
        // set. Inserting 3 characters at 5 turns 5 into 8, or leaves it at 5 with keepCursor; 4
        // stays and 6 becomes 9.
        if (!(t->position < position || (t->position == position && keepCursor)))
            t->position += n;
        if (t->anchor >= position && (t->anchor != position || !keepCursor))
            t->anchor += n;
    }
    m_buffer->insert(position, text);
    insertPieces(position, pieces);
    m_changed = true;
    emit textChanged(position, 0, text.size());
}

// Gives the text the next free store places, which are not reused until the text is reset. If "ab"
// takes 10 and 11, a "c" typed next gets 12, follows directly and can merge. Typed "x\r\n" takes
// three places plus one for the gap, and its command gets store -1, which rules out merging, while
// its pieces keep the real places.
void EditSession::insertRecorded(qsizetype position, QStringView text) {
    if (text.isEmpty())
        return;
    // A text with a line end is put into the store with a separator for each line end after
    // it, so that nothing typed next follows it there.
    // A paste is copied there in order, so text typed after it follows its last line; text
    // typed with line ends has the separators of its lines put after it.
    const qsizetype store = m_storeEnd;
    const bool lines = hasLineEnd(text);
    const bool follows = !lines || (m_pasting && !text.endsWith(u'\r') && !text.endsWith(u'\n'));
    m_storeEnd += text.size() + (follows ? 0 : 1);
    const Pieces pieces{{text.size(), store}};
    insertRaw(position, text, pieces, false);
    record({Kind::Inserted, m_block > 0, false, position, text.toString(), follows ? store : -1,
            false, pieces});
}

void EditSession::removeRaw(qsizetype position, qsizetype count) {
    const auto adjust = [position, count](qsizetype& p) {
        // Places inside the removed range fall to its start and later ones move left: removing 3
        // characters at 5 turns 6 and 8 into 5, and 9 into 6.
        if (p >= position)
            p = p < position + count ? position : p - count;
    };
    for (Tracked* t : m_tracked) {
        adjust(t->position);
        adjust(t->anchor);
    }
    // Sent before the buffer changes, so that listeners can still read the characters about to go;
    // tracked selections are already adjusted by then.
    emit textAboutToBeRemoved(position, count);
    m_buffer->remove(position, count);
    removePieces(position, count);
    m_changed = true;
    emit textChanged(position, count, 0);
}

void EditSession::removeRecorded(qsizetype position, qsizetype count, bool keepCursor) {
    if (count <= 0)
        return;
    const QString text = m_buffer->text(position, count);
    // One run of characters that follow each other in the store merges with the removals next
    // to it; anything else is an edit of its own.
    qsizetype store = storeAt(position);
    // The store places have to be read before removeRaw, which drops these pieces from the list.
    Pieces pieces = piecesIn(position, count);
    if (hasLineEnd(text) || pieces.size() != 1)
        store = -1;
    removeRaw(position, count);
    record(
        {Kind::Removed, m_block > 0, false, position, text, store, keepCursor, std::move(pieces)});
}

// Joins `next` into `last` when they touch both in the text and in the store; on false, `last` is
// untouched. The three cases are typing onward, repeated Delete and repeated Backspace. For
// Backspace, removing "c" at 5 (store 9) and then "b" at 4 (store 8) becomes "bc" at 4 with store
// 8, so text and pieces go in front.
bool EditSession::tryMerge(Command& last, const Command& next) const {
    if (last.kind != next.kind || last.store < 0 || next.store < 0)
        return false;
    const qsizetype lastLength = last.text.size();
    const qsizetype nextLength = next.text.size();
    const auto append = [](Pieces& to, const Pieces& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    if (last.kind == Kind::Inserted && last.position + lastLength == next.position &&
        last.store + lastLength == next.store) {
        last.text += next.text;
        append(last.pieces, next.pieces);
        return true;
    }
    if (last.kind == Kind::Removed && last.position == next.position &&
        last.store + lastLength == next.store) {
        last.text += next.text;
        append(last.pieces, next.pieces);
        return true;
    }
    if (last.kind == Kind::Removed && next.position + nextLength == last.position &&
        next.store + nextLength == last.store) {
        Pieces pieces = next.pieces;
        append(pieces, last.pieces);
        last.pieces = std::move(pieces);
        last.text = next.text + last.text;
        last.position = next.position;
        last.store = next.store;
        last.keepCursor = next.keepCursor;
        return true;
    }
    return false;
}

void EditSession::record(Command command) {
    if (m_undoing)
        return;
    // A new edit after an undo discards the undone commands, so they can no longer be redone.
    if (m_undoState < qsizetype(m_stack.size()))
        m_stack.resize(std::size_t(m_undoState));
    if (m_block > 0 && m_blockCursor >= 0 && command.position != m_blockCursor) {
        m_stack.push_back(
            {Kind::CursorMoved, true, false, m_blockCursor, QString(), -1, false, {}});
        ++m_undoState;
        // Cleared so that the same caret place is not written again by the block's next command.
        m_blockCursor = -1;
    }
    if (m_undoState > 0) {
        Command& last = m_stack[std::size_t(m_undoState - 1)];
        // Within one edit, between two single edits, and typing after an edit that ended in
        // inserted text.
        if (((last.blockPart && command.blockPart && !last.blockEnd) ||
             (!command.blockPart && !last.blockPart) ||
             (command.kind == Kind::Inserted && last.kind == Kind::Inserted && last.blockPart &&
              !command.blockPart)) &&
            tryMerge(last, command))
            return;
    }
    m_stack.push_back(std::move(command));
    ++m_undoState;
}

void EditSession::undo() {
    undoRedo(true);
}

void EditSession::redo() {
    undoRedo(false);
}

// m_undoState counts the commands in effect: undo lowers it before using it as an index, redo
// raises it afterwards. Applying a command flips its kind, so it names what was done last and the
// same switch serves both directions.
void EditSession::undoRedo(bool undo) {
    const Operation operation(*this);
    if ((undo && m_undoState == 0) || (!undo && m_undoState == qsizetype(m_stack.size())))
        return;
    m_undoing = true;
    qsizetype editPosition = -1;
    qsizetype editLength = -1;
    const qsizetype size = qsizetype(m_stack.size());
    while (true) {
        if (undo)
            --m_undoState;
        Command& c = m_stack[std::size_t(m_undoState)];
        switch (c.kind) {
        case Kind::Inserted:
            removeRaw(c.position, c.text.size());
            c.kind = Kind::Removed;
            editPosition = c.position;
            editLength = 0;
            break;
        case Kind::Removed:
            insertRaw(c.position, c.text, c.pieces, c.keepCursor);
            c.kind = Kind::Inserted;
            // Text put back where the step last edited adds to the length; elsewhere the count
            // starts over. Undoing "xyz" typed over "bc" at 1 removes at 1 with length 0, then
            // restores 2 characters there, so the caret lands at 3.
            if (editPosition != c.position)
                editLength = 0;
            editPosition = c.position;
            editLength += c.text.size();
            break;
        case Kind::CursorMoved:
            editPosition = c.position;
            editLength = 0;
            break;
        }
        if (!undo)
            ++m_undoState;
        // Goes on while the commands on both sides of the current state belong to the same block.
        // With a single edit followed by a block of two, undo takes back both block commands and
        // stops before the single one.
        const bool inBlock = m_undoState > 0 && m_undoState < size &&
                             m_stack[std::size_t(m_undoState)].blockPart &&
                             m_stack[std::size_t(m_undoState - 1)].blockPart &&
                             !m_stack[std::size_t(m_undoState - 1)].blockEnd;
        if (!inBlock)
            break;
    }
    m_undoing = false;
    if (editPosition >= 0) {
        const qsizetype position = snap(editPosition + editLength);
        // No snapped position equals -1, so cursorChanged is sent even when the caret lands where
        // it already was.
        m_position = m_anchor = -1;
        setCursor(position, position);
    }
}

// The store

void EditSession::resetPieces() {
    m_pieces.clear();
    // The extra place keeps typed text from counting as a continuation of the loaded text: after 5
    // loaded characters, the first one typed gets store 6, not 5.
    m_storeEnd = m_buffer->length() + 1;
    if (m_buffer->length() > 0)
        m_pieces.push_back({m_buffer->length(), 0});
}

qsizetype EditSession::storeAt(qsizetype position) const {
    qsizetype at = 0;
    for (const Piece& piece : m_pieces) {
        if (position < at + piece.length)
            return piece.store + (position - at);
        at += piece.length;
    }
    return -1;
}

// Makes `position` a border between pieces: {5, 0} split at 2 becomes {2, 0} and {3, 2}. An
// existing border or a position at or past the end changes nothing.
void EditSession::splitPieces(qsizetype position) {
    qsizetype at = 0;
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        // Copied because the entry is shortened before the rest is worked out from its old length.
        const Piece piece = m_pieces[i];
        if (position == at)
            return;
        if (position < at + piece.length) {
            const qsizetype head = position - at;
            m_pieces[i].length = head;
            m_pieces.insert(m_pieces.begin() + qsizetype(i) + 1,
                            {piece.length - head, piece.store + head});
            return;
        }
        at += piece.length;
    }
}

void EditSession::insertPieces(qsizetype position, const Pieces& pieces) {
    splitPieces(position);
    qsizetype at = 0;
    std::size_t i = 0;
    for (; i < m_pieces.size() && at < position; ++i)
        at += m_pieces[i].length;
    for (const Piece& piece : pieces) {
        if (piece.length <= 0)
            continue;
        // A run that continues its left neighbour in the store extends it, so text typed character
        // by character stays one piece and its removal can still merge.
        if (i > 0 && m_pieces[i - 1].store + m_pieces[i - 1].length == piece.store) {
            m_pieces[i - 1].length += piece.length;
            continue;
        }
        m_pieces.insert(m_pieces.begin() + qsizetype(i), piece);
        ++i;
    }
}

// Cuts each piece to the range asked for. With pieces {3, 0} and {4, 10}, position 2 and count 3
// give {1, 2} and {2, 10}.
EditSession::Pieces EditSession::piecesIn(qsizetype position, qsizetype count) const {
    Pieces result;
    qsizetype at = 0;
    const qsizetype end = position + count;
    for (const Piece& piece : m_pieces) {
        const qsizetype from = qMax(at, position);
        const qsizetype to = qMin(at + piece.length, end);
        if (from < to)
            result.push_back({to - from, piece.store + (from - at)});
        at += piece.length;
        if (at >= end)
            break;
    }
    return result;
}

void EditSession::removePieces(qsizetype position, qsizetype count) {
    // After both splits the range covers whole pieces, so they can be erased without trimming. The
    // walk below finds them by running position, as the splits may have moved the vector's
    // storage.
    splitPieces(position);
    splitPieces(position + count);
    qsizetype at = 0;
    auto first = m_pieces.end();
    auto last = m_pieces.end();
    for (auto it = m_pieces.begin(); it != m_pieces.end(); ++it) {
        if (at == position && first == m_pieces.end())
            first = it;
        at += it->length;
        if (at == position + count) {
            last = it + 1;
            break;
        }
    }
    if (first != m_pieces.end())
        m_pieces.erase(first, last);
}

// Box positions

qsizetype EditSession::boxPosition(qsizetype position) const {
    return m_buffer->lfPosition(std::clamp<qsizetype>(position, 0, m_buffer->length()));
}

qsizetype EditSession::bufferPosition(qsizetype boxPosition) const {
    // Clamped to the length counted with one character per line end, which is shorter than the
    // buffer's when there are CR LFs: box position 3 in "ab\r\ncd" is buffer position 4.
    return m_buffer->positionFromLf(std::clamp<qsizetype>(boxPosition, 0, m_buffer->lfLength()));
}

} // namespace orv::editor::editing
