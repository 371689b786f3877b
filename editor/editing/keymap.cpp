/*
 * Turns a key press into an edit. A fixed table is searched from the top, by the platform's
 * standard keys, by key and modifiers, or by the typed text, and the first row that fits names a
 * command. The command is then run on the session, or handed back when it needs the view. The
 * table also has a say in which presses the box takes from shortcuts, a question asked apart from
 * running the key. Nothing here changes between presses: the text and the caret live in the
 * session.
 */
#include "editor/editing/keymap.h"

#include <algorithm>
#include <iterator>

namespace orv::editor::editing {

namespace {

using C = Command;
using S = StandardKey;
using Move = EditSession::Move;
using Mode = EditSession::Mode;

constexpr Qt::KeyboardModifiers kNone = Qt::NoModifier;

KeyBinding standard(S key, C command, bool claimed = false) {
    // Key 0 makes matchesRow skip its test of key and modifiers, so such a row rests on the
    // platform's answer alone.
    return {key, 0, kNone, kNone, command, claimed, false};
}

// Where one key is two standard keys, the earlier row wins: the order is the stock text box's.
const KeyBinding kBindings[] = {
    standard(S::SelectPreviousPage, C::SelectPageUp),
    standard(S::SelectNextPage, C::SelectPageDown),
    standard(S::MoveToPreviousPage, C::PageUp),
    standard(S::MoveToNextPage, C::PageDown),
    standard(S::SelectAll, C::SelectAll, true),
    standard(S::Copy, C::Copy, true),
    standard(S::MoveToNextChar, C::MoveNextCharacter),
    standard(S::MoveToPreviousChar, C::MovePreviousCharacter),
    standard(S::SelectNextChar, C::SelectNextCharacter),
    standard(S::SelectPreviousChar, C::SelectPreviousCharacter),
    standard(S::SelectNextWord, C::SelectNextWord, true),
    standard(S::SelectPreviousWord, C::SelectPreviousWord, true),
    standard(S::SelectStartOfLine, C::SelectStartOfLine, true),
    standard(S::SelectEndOfLine, C::SelectEndOfLine, true),
    standard(S::SelectStartOfBlock, C::SelectStartOfLine, true),
    standard(S::SelectEndOfBlock, C::SelectEndOfLine, true),
    standard(S::SelectStartOfDocument, C::SelectStart, true),
    standard(S::SelectEndOfDocument, C::SelectEnd, true),
    standard(S::SelectPreviousLine, C::SelectLineUp),
    standard(S::SelectNextLine, C::SelectLineDown),
    standard(S::MoveToNextWord, C::MoveNextWord, true),
    standard(S::MoveToPreviousWord, C::MovePreviousWord, true),
    standard(S::MoveToEndOfBlock, C::MoveEndOfLine),
    standard(S::MoveToStartOfBlock, C::MoveStartOfLine),
    standard(S::MoveToStartOfLine, C::MoveStartOfLine),
    standard(S::MoveToEndOfLine, C::MoveEndOfLine),
    standard(S::MoveToStartOfDocument, C::MoveStart, true),
    standard(S::MoveToEndOfDocument, C::MoveEnd, true),
    standard(S::MoveToNextLine, C::MoveLineDown),
    standard(S::MoveToPreviousLine, C::MoveLineUp),
    // Backspace and Shift+Backspace remove a character whatever the platform binds them to.
    {S::None, Qt::Key_Backspace, kNone, Qt::ShiftModifier, C::DeletePreviousCharacter},
    standard(S::InsertParagraphSeparator, C::InsertLineEnd),
    // Shift+Enter makes a line end as Enter does: the code page has no line separator.
    standard(S::InsertLineSeparator, C::InsertLineEnd),
    {S::None, Qt::Key_Return, Qt::ShiftModifier, Qt::KeypadModifier, C::InsertLineEnd},
    {S::None, Qt::Key_Enter, Qt::ShiftModifier, Qt::KeypadModifier, C::InsertLineEnd},
    {S::Undo, 0, kNone, kNone, C::Undo, true, true},
    {S::Redo, 0, kNone, kNone, C::Redo, true, true},
    standard(S::Cut, C::Cut, true),
    // The paste key that X11 gives to its selection.
    {S::Paste, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, kNone, C::PasteSelection,
     true},
    standard(S::Paste, C::Paste, true),
    standard(S::Delete, C::DeleteNextCharacter),
    standard(S::Backspace, C::DeletePreviousCharacter),
    standard(S::DeleteEndOfWord, C::DeleteEndOfWord, true),
    standard(S::DeleteStartOfWord, C::DeleteStartOfWord, true),
    standard(S::DeleteEndOfLine, C::DeleteEndOfLine, true),
    standard(S::DeleteCompleteLine, C::DeleteCompleteLine),
    {S::None, 0, kNone, kNone, C::InsertText, false, true},
};

// The keys that the box takes from shortcuts with no modifier or Shift alone, besides the
// keys of text (below Escape): those of its caret and its line ends, as the stock box takes.
constexpr int kClaimedPlainKeys[] = {
    Qt::Key_Return, Qt::Key_Enter, Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Backspace,
    Qt::Key_Left,   Qt::Key_Right, Qt::Key_Up,     Qt::Key_Down, Qt::Key_Tab,
};

// InsertText is judged first and by text alone: its row has neither a key nor a standard key, so
// the tests below would let every press through.
bool matchesRow(const KeyBinding& row, const KeyPress& press, const StandardKeyMatch& matches) {
    if (row.command == C::InsertText)
        return isTypedText(press);
    // The ignored modifiers are taken off the press, and the rest must be equal. Shift+Enter on
    // the keypad leaves Shift and fits its row; Ctrl+Backspace leaves Ctrl, fails the plain
    // Backspace row and goes on to the standard keys further down.
    if (row.key != 0 && (press.key != row.key || (press.modifiers & ~row.ignored) != row.modifiers))
        return false;
    // A row with both a key and a standard key needs both: Ctrl+Shift+Insert pastes the selection
    // only where the platform counts it among its paste keys.
    return row.standard == S::None || matches(row.standard);
}

} // namespace

std::span<const KeyBinding> keyBindings() {
    return kBindings;
}

// The InsertText row is last, so a press types its text only when no editing key has taken it. A
// new row must stand before any broader one that would match the same press. The pointer is into
// the static table and needs no freeing.
const KeyBinding* findKey(const KeyPress& press, const StandardKeyMatch& matches) {
    const auto row =
        std::find_if(std::begin(kBindings), std::end(kBindings),
                     [&](const KeyBinding& b) { return matchesRow(b, press, matches); });
    return row == std::end(kBindings) ? nullptr : &*row;
}

// The keypad modifier is dropped first, so that a keypad key is claimed like its twin on the main
// keys.
bool claimsKey(const KeyPress& press, const StandardKeyMatch& matches) {
    const Qt::KeyboardModifiers modifiers = press.modifiers & ~Qt::KeypadModifier;
    // With no modifier or Shift alone the table is not asked. Character keys have codes below
    // Qt::Key_Escape; of the others only the listed ones are claimed, so Page Up or Escape stays
    // open to shortcuts.
    if (modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier)
        return press.key < Qt::Key_Escape ||
               std::find(std::begin(kClaimedPlainKeys), std::end(kClaimedPlainKeys), press.key) !=
                   std::end(kClaimedPlainKeys);
    // With any other modifier the claimed rows decide, by standard key only. Rows without one are
    // skipped, since the platform has no answer for them.
    return std::any_of(std::begin(kBindings), std::end(kBindings), [&](const KeyBinding& b) {
        return b.claimed && b.standard != S::None && matches(b.standard);
    });
}

// Only the start of the text is judged, but InsertText inserts the whole of it.
bool isTypedText(const KeyPress& press) {
    const QString& text = press.text;
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    // This must come before the Ctrl test, or format characters typed with Ctrl+Shift, such as
    // joiners and direction marks, would be lost.
    if (c.category() == QChar::Other_Format)
        return true;
    // The modifiers are compared whole, not bit by bit: Ctrl+Alt passes, which is how Windows
    // reports AltGr, so characters typed with AltGr still arrive.
    if (press.modifiers == Qt::ControlModifier ||
        press.modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    if (c.isPrint())
        return true;
    if (c.category() == QChar::Other_PrivateUse)
        return true;
    // A character beyond the first 65536 comes as two UTF-16 units, and the first alone is not
    // printable. A high surrogate without its partner is refused.
    if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return true;
    // A tab is a control character, so isPrint() has already said no to it.
    return c == u'\t';
}

// Each case returns C::None once the session has done the work; a command that is returned is
// still to be done. The two helpers return C::None so that a case can end in one line.
Command runKeyCommand(EditSession& session, Command command, QStringView text) {
    const auto move = [&](Move m, Mode mode) {
        session.move(m, mode);
        return C::None;
    };
    // An existing selection is removed as it is, without moving. Otherwise the move keeps the
    // anchor, which selects the stretch up to the target, and that is removed.
    const auto removeTo = [&](Move m) {
        if (!session.hasSelection())
            session.move(m, Mode::KeepAnchor);
        session.removeSelectedText();
        return C::None;
    };
    switch (command) {
    case C::MoveNextCharacter:
        return move(Move::NextCharacter, Mode::MoveAnchor);
    case C::MovePreviousCharacter:
        return move(Move::PreviousCharacter, Mode::MoveAnchor);
    case C::MoveNextWord:
        return move(Move::NextWord, Mode::MoveAnchor);
    case C::MovePreviousWord:
        return move(Move::PreviousWord, Mode::MoveAnchor);
    case C::MoveStartOfLine:
        return move(Move::StartOfLine, Mode::MoveAnchor);
    case C::MoveEndOfLine:
        return move(Move::EndOfLine, Mode::MoveAnchor);
    case C::MoveStart:
        return move(Move::Start, Mode::MoveAnchor);
    case C::MoveEnd:
        return move(Move::End, Mode::MoveAnchor);
    case C::SelectNextCharacter:
        return move(Move::NextCharacter, Mode::KeepAnchor);
    case C::SelectPreviousCharacter:
        return move(Move::PreviousCharacter, Mode::KeepAnchor);
    case C::SelectNextWord:
        return move(Move::NextWord, Mode::KeepAnchor);
    case C::SelectPreviousWord:
        return move(Move::PreviousWord, Mode::KeepAnchor);
    case C::SelectStartOfLine:
        return move(Move::StartOfLine, Mode::KeepAnchor);
    case C::SelectEndOfLine:
        return move(Move::EndOfLine, Mode::KeepAnchor);
    case C::SelectStart:
        return move(Move::Start, Mode::KeepAnchor);
    case C::SelectEnd:
        return move(Move::End, Mode::KeepAnchor);
    // On the first line there is no line above, so the selection runs to the start of the text. On
    // other lines the view must find the column, which needs the layout.
    case C::SelectLineUp:
        if (session.line() == 0)
            return move(Move::Start, Mode::KeepAnchor);
        return command;
    case C::SelectLineDown:
        if (session.line() + 1 == session.buffer().lineCount())
            return move(Move::End, Mode::KeepAnchor);
        return command;
    case C::DeletePreviousCharacter:
        session.deletePreviousCharacter();
        return C::None;
    case C::DeleteNextCharacter:
        session.deleteNextCharacter();
        return C::None;
    case C::DeleteEndOfWord:
        return removeTo(Move::NextWord);
    case C::DeleteStartOfWord:
        return removeTo(Move::PreviousWord);
    // Unlike removeTo, this moves even when there is a selection: the anchor stays, and what lies
    // between it and the new caret goes.
    case C::DeleteEndOfLine: {
        // At a line's end the line end goes, as the stock box's Ctrl+K joins the lines.
        const bool atEnd =
            session.position() == session.target(Move::EndOfLine, session.position());
        session.move(atEnd ? Move::NextCharacter : Move::EndOfLine, Mode::KeepAnchor);
        session.removeSelectedText();
        return C::None;
    }
    // The selection stops before the line end, so an empty line is left behind.
    case C::DeleteCompleteLine:
        session.move(Move::StartOfLine);
        session.move(Move::EndOfLine, Mode::KeepAnchor);
        session.removeSelectedText();
        return C::None;
    case C::InsertLineEnd:
        session.insertLineEnd();
        return C::None;
    case C::InsertText:
        session.insertText(text);
        return C::None;
    case C::None:
        return C::None;
    // The rest, such as vertical moves, page keys, clipboard and undo, goes back unchanged for the
    // view.
    default:
        return command;
    }
}

KeyOutcome pressKey(EditSession& session, const KeyPress& press, const StandardKeyMatch& matches,
                    const std::function<void()>& commitPreedit) {
    const KeyBinding* binding = findKey(press, matches);
    // The default outcome has taken false. A press that was fully handled also has rest None, so
    // callers must look at taken to tell the two apart.
    if (!binding)
        return {};
    // The row is chosen before the commit, and the command runs after it, so typed text lands
    // behind the composed text and undo sees that text in the session. An empty commitPreedit is
    // allowed.
    if (binding->commitsPreedit && commitPreedit)
        commitPreedit();
    return {true, runKeyCommand(session, binding->command, press.text)};
}

} // namespace orv::editor::editing
