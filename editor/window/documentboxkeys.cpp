/*
 * Turns key events into commands and carries out those that need layout, the clipboard or undo.
 * event() first claims the box's keys from shortcuts; keyPressEvent() then hands the key to
 * pressKey() and acts on the command left over in its outcome. Line moves go through
 * moveVertically(), which page moves use too, so both share the x in m_x, where -1 means that none
 * is kept. m_keepX and m_inPageMove are set just while such a move runs, to tell it from other
 * caret moves. Commands that leave the switch by break end in afterKey(); those that return skip
 * it.
 */
#include "editor/window/documentbox.h"

#include "editor/editing/keymap.h"
#include "editor/editing/paging.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

// The document box's keys: each handed once to the key map (editor/editing/keymap.h), which finds
// its row and does its command on the session; what comes back is done here: what needs the
// lines' layout (Up, Down, the page keys), the clipboard and undo.
namespace orv::editor::window {

using editing::EditSession;
using Mode = EditSession::Mode;
using Move = EditSession::Move;

namespace {

editing::KeyPress keyPress(const QKeyEvent* event) {
    return {event->key(), event->modifiers(), event->text()};
}

// The platform's keys for each standard key are QKeySequence's.
editing::StandardKeyMatch standardKeyMatch(const QKeyEvent* event) {
    // The matcher keeps the event's pointer, so it must not be used after the event is gone.
    return [event](editing::StandardKey key) {
        // The cast holds only because both enums have equal values, which the assertions below
        // check at build time.
        return event->matches(QKeySequence::StandardKey(int(key)));
    };
}

// Compares one name in both enums, so a differing value stops the build instead of matching the
// wrong key. A key that is added to the key map's enum needs its own line below, as nothing
// notices one left out.
#define ORV_SAME_STANDARD_KEY(name)                                                                \
    static_assert(int(editing::StandardKey::name) == int(QKeySequence::name))
ORV_SAME_STANDARD_KEY(Delete);
ORV_SAME_STANDARD_KEY(Cut);
ORV_SAME_STANDARD_KEY(Copy);
ORV_SAME_STANDARD_KEY(Paste);
ORV_SAME_STANDARD_KEY(Undo);
ORV_SAME_STANDARD_KEY(Redo);
ORV_SAME_STANDARD_KEY(SelectAll);
ORV_SAME_STANDARD_KEY(MoveToNextChar);
ORV_SAME_STANDARD_KEY(MoveToPreviousChar);
ORV_SAME_STANDARD_KEY(MoveToNextWord);
ORV_SAME_STANDARD_KEY(MoveToPreviousWord);
ORV_SAME_STANDARD_KEY(MoveToNextLine);
ORV_SAME_STANDARD_KEY(MoveToPreviousLine);
ORV_SAME_STANDARD_KEY(MoveToNextPage);
ORV_SAME_STANDARD_KEY(MoveToPreviousPage);
ORV_SAME_STANDARD_KEY(MoveToStartOfLine);
ORV_SAME_STANDARD_KEY(MoveToEndOfLine);
ORV_SAME_STANDARD_KEY(MoveToStartOfBlock);
ORV_SAME_STANDARD_KEY(MoveToEndOfBlock);
ORV_SAME_STANDARD_KEY(MoveToStartOfDocument);
ORV_SAME_STANDARD_KEY(MoveToEndOfDocument);
ORV_SAME_STANDARD_KEY(SelectNextChar);
ORV_SAME_STANDARD_KEY(SelectPreviousChar);
ORV_SAME_STANDARD_KEY(SelectNextWord);
ORV_SAME_STANDARD_KEY(SelectPreviousWord);
ORV_SAME_STANDARD_KEY(SelectNextLine);
ORV_SAME_STANDARD_KEY(SelectPreviousLine);
ORV_SAME_STANDARD_KEY(SelectNextPage);
ORV_SAME_STANDARD_KEY(SelectPreviousPage);
ORV_SAME_STANDARD_KEY(SelectStartOfLine);
ORV_SAME_STANDARD_KEY(SelectEndOfLine);
ORV_SAME_STANDARD_KEY(SelectStartOfBlock);
ORV_SAME_STANDARD_KEY(SelectEndOfBlock);
ORV_SAME_STANDARD_KEY(SelectStartOfDocument);
ORV_SAME_STANDARD_KEY(SelectEndOfDocument);
ORV_SAME_STANDARD_KEY(DeleteStartOfWord);
ORV_SAME_STANDARD_KEY(DeleteEndOfWord);
ORV_SAME_STANDARD_KEY(DeleteEndOfLine);
ORV_SAME_STANDARD_KEY(InsertParagraphSeparator);
ORV_SAME_STANDARD_KEY(InsertLineSeparator);
ORV_SAME_STANDARD_KEY(DeleteCompleteLine);
ORV_SAME_STANDARD_KEY(Backspace);
#undef ORV_SAME_STANDARD_KEY

} // namespace

bool DocumentBox::event(QEvent* event) {
    // What an event does is told to a screen reader once it is done.
    const view::HeldNotices held(m_notices);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The keys that the box handles itself are not taken by shortcuts of the same key.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes Qt deliver the key as an ordinary key press instead of
        // triggering a shortcut. No command runs here; keyPressEvent() does that when the press
        // arrives.
        if (editing::claimsKey(keyPress(key), standardKeyMatch(key)))
            key->accept();
        return QAbstractScrollArea::event(event);
    }
    default:
        return QAbstractScrollArea::event(event);
    }
}

// Keys

void DocumentBox::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
    const Mode m = mode == QTextCursor::KeepAnchor ? Mode::KeepAnchor : Mode::MoveAnchor;
    switch (operation) {
    case QTextCursor::Start:
        m_session->move(Move::Start, m);
        break;
    case QTextCursor::End:
        m_session->move(Move::End, m);
        break;
    // Lines do not wrap, so a line and a block are the same thing here and share their moves.
    case QTextCursor::StartOfLine:
    case QTextCursor::StartOfBlock:
        m_session->move(Move::StartOfLine, m);
        break;
    case QTextCursor::EndOfLine:
    case QTextCursor::EndOfBlock:
        m_session->move(Move::EndOfLine, m);
        break;
    case QTextCursor::Left:
    case QTextCursor::PreviousCharacter:
        m_session->move(Move::PreviousCharacter, m);
        break;
    case QTextCursor::Right:
    case QTextCursor::NextCharacter:
        m_session->move(Move::NextCharacter, m);
        break;
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
        m_session->move(Move::PreviousWord, m);
        break;
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
        m_session->move(Move::NextWord, m);
        break;
    // These need the laid out lines, so they go through the box and not straight to the session.
    case QTextCursor::Up:
    case QTextCursor::Down:
        moveVertically(operation == QTextCursor::Down, m);
        break;
    // Other operations leave the caret where it is, but it is still scrolled into view.
    default:
        break;
    }
    ensureCursorVisible();
}

bool DocumentBox::moveVertically(bool down, Mode mode) {
    // The caret's move keeps the x that a run of Up and Down keeps.
    m_keepX = true;
    const bool moved = editing::moveLine(
        *m_session, down, mode, m_x, [this](qsizetype position) { return cursorX(position); },
        [this](qsizetype line, qreal x) { return columnAtX(line, x); });
    // Left set, it would make later, unrelated moves count as part of the run.
    m_keepX = false;
    return moved;
}

void DocumentBox::pageUpDown(bool down, Mode mode) {
    // The rule is the editing logic's (editor/editing/paging.h); the view lends it its lines.
    editing::PageView view;
    // The line count is fixed for the whole call, since paging edits nothing. The top line, its
    // offset and the caret's place change as the page moves, so they are given as callbacks that
    // read them afresh.
    view.lineCount = m_session->buffer().lineCount();
    view.lineHeight = [this](qsizetype line) { return blockHeight(line); };
    view.height = [this] { return qreal(viewport()->height()); };
    view.topLine = [this] { return m_topLine; };
    view.setTopLine = [this](qsizetype line) { setTopLine(line); };
    view.topOffset = [this] { return topOffset(); };
    view.caretTop = [this] { return qreal(cursorRect().top()); };
    view.moveCaretLine = [this, down, mode] {
        // The page keys' own moves keep the caret's place for the next page key.
        m_inPageMove = true;
        // Takes the same path as Up and Down, so a page move also keeps to the x in m_x.
        const bool moved = moveVertically(down, mode);
        m_inPageMove = false;
        return moved;
    };
    view.showCaret = [this] { ensureCursorVisible(); };
    // A local copy is worked on and stored after movePage() returns, so its result stands over
    // whatever the moves and scrolls in between did to the two members.
    editing::PageY kept{m_pageY, m_pageYValid};
    editing::movePage(view, down, kept);
    m_pageY = kept.y;
    m_pageYValid = kept.valid;
}

void DocumentBox::keyPressEvent(QKeyEvent* e) {
    using editing::Command;
    // Moves and edits that need no layout are already done when this returns; outcome.rest names
    // what remains. The commit is passed as a callback, so the key map decides whether and when an
    // open composition is ended.
    const editing::KeyOutcome outcome = editing::pressKey(
        *m_session, keyPress(e), standardKeyMatch(e), [this] { commitPreedit(); });
    if (!outcome.taken) {
        // An ignored key goes on to the parent widget.
        e->ignore();
        return;
    }
    e->accept();
    const Command rest = outcome.rest;
    switch (rest) {
    case Command::None:
        // A move or an edit forgets the x that Up and Down keep, even one that changed nothing.
        m_x = -1;
        break;
    case Command::MoveLineUp:
    case Command::MoveLineDown:
        // m_x is not reset here, so a run of these keys keeps its x.
        moveVertically(rest == Command::MoveLineDown, Mode::MoveAnchor);
        ensureCursorVisible();
        break;
    case Command::SelectLineUp:
    case Command::SelectLineDown:
        moveVertically(rest == Command::SelectLineDown, Mode::KeepAnchor);
        ensureCursorVisible();
        break;
    case Command::PageUp:
    case Command::PageDown:
        // Paging is lent showCaret for scrolling to the caret, and afterKey() is skipped.
        pageUpDown(rest == Command::PageDown, Mode::MoveAnchor);
        return;
    case Command::SelectPageUp:
    case Command::SelectPageDown:
        pageUpDown(rest == Command::SelectPageDown, Mode::KeepAnchor);
        return;
    case Command::SelectAll:
        selectAll();
        // Done by hand because afterKey() is skipped; its ensureCursorVisible() would scroll to
        // the end of the text.
        setClipboardSelection();
        return;
    case Command::Copy:
        // Copying changes neither text nor caret, so nothing has to follow it.
        copy();
        return;
    case Command::Cut:
        cut();
        break;
    case Command::Paste:
        pasteFrom(QClipboard::Clipboard);
        break;
    case Command::PasteSelection:
        // Where the platform has no selection clipboard, the ordinary one is pasted instead.
        pasteFrom(QGuiApplication::clipboard()->supportsSelection() ? QClipboard::Selection
                                                                    : QClipboard::Clipboard);
        break;
    case Command::Undo:
        undo();
        break;
    case Command::Redo:
        redo();
        break;
    default:
        break;
    }
    afterKey();
}

void DocumentBox::afterKey() {
    // Runs after plain moves too, so a selection extended by keys reaches the selection clipboard
    // at every step; with nothing selected it does nothing.
    setClipboardSelection();
    restartBlinking();
    ensureCursorVisible();
}

} // namespace orv::editor::window
