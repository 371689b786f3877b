#pragma once

#include "editor/editing/editsession.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <span>

namespace orv::editor::editing {

// The platform's standard keys that the key map names, numbered as QKeySequence::StandardKey
// numbers them (the window, which links Qt Gui, checks each number), so that this table links
// Qt Core only. Which keys a standard key is depends on the platform: the window answers that.
enum class StandardKey {
    None = 0,
    Delete = 7,
    Cut = 8,
    Copy = 9,
    Paste = 10,
    Undo = 11,
    Redo = 12,
    SelectAll = 26,
    MoveToNextChar = 30,
    MoveToPreviousChar = 31,
    MoveToNextWord = 32,
    MoveToPreviousWord = 33,
    MoveToNextLine = 34,
    MoveToPreviousLine = 35,
    MoveToNextPage = 36,
    MoveToPreviousPage = 37,
    MoveToStartOfLine = 38,
    MoveToEndOfLine = 39,
    MoveToStartOfBlock = 40,
    MoveToEndOfBlock = 41,
    MoveToStartOfDocument = 42,
    MoveToEndOfDocument = 43,
    SelectNextChar = 44,
    SelectPreviousChar = 45,
    SelectNextWord = 46,
    SelectPreviousWord = 47,
    SelectNextLine = 48,
    SelectPreviousLine = 49,
    SelectNextPage = 50,
    SelectPreviousPage = 51,
    SelectStartOfLine = 52,
    SelectEndOfLine = 53,
    SelectStartOfBlock = 54,
    SelectEndOfBlock = 55,
    SelectStartOfDocument = 56,
    SelectEndOfDocument = 57,
    DeleteStartOfWord = 58,
    DeleteEndOfWord = 59,
    DeleteEndOfLine = 60,
    InsertParagraphSeparator = 61,
    InsertLineSeparator = 62,
    DeleteCompleteLine = 68,
    Backspace = 69,
};

// What a key does in the document box.
enum class Command {
    None,
    // Done on the edit session (runKeyCommand).
    MoveNextCharacter,
    MovePreviousCharacter,
    MoveNextWord,
    MovePreviousWord,
    MoveStartOfLine,
    MoveEndOfLine,
    MoveStart,
    MoveEnd,
    SelectNextCharacter,
    SelectPreviousCharacter,
    SelectNextWord,
    SelectPreviousWord,
    SelectStartOfLine,
    SelectEndOfLine,
    SelectStart,
    SelectEnd,
    DeletePreviousCharacter,
    DeleteNextCharacter,
    DeleteEndOfWord,
    DeleteStartOfWord,
    DeleteEndOfLine,
    DeleteCompleteLine,
    InsertLineEnd,
    InsertText,
    // Done on the session where the caret cannot go further, by the view otherwise.
    SelectLineUp,
    SelectLineDown,
    // Done by the view: they need the lines' layout, the clipboard or the window.
    MoveLineUp,
    MoveLineDown,
    PageUp,
    PageDown,
    SelectPageUp,
    SelectPageDown,
    SelectAll,
    Copy,
    Cut,
    Paste,
    // Paste from the window system's selection where there is one.
    PasteSelection,
    Undo,
    Redo,
};

// A key event as the key map reads it. The keypad modifier is part of `modifiers`.
struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

// Whether the key press is one of the platform's keys for a standard key (QKeyEvent::matches).
using StandardKeyMatch = std::function<bool(StandardKey)>;

// One row of the key map. A row matches a press by its standard key, by its key with exact
// modifiers (those in `ignored` aside), by both when it has both, or, for InsertText, by the
// press's text.
struct KeyBinding {
    StandardKey standard = StandardKey::None;
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    Qt::KeyboardModifiers ignored;
    Command command = Command::None;
    // With a modifier beyond Shift held, the box takes the key from shortcuts of the same key
    // (its answer to ShortcutOverride), as the stock text box takes the standard keys of
    // editing. Without one, it takes the keys of its text and of its caret (claimsKey()).
    bool claimed = false;
    // The input method's text being composed is committed first.
    bool commitsPreedit = false;
};

// The rows in order: a press takes the first row that matches it.
std::span<const KeyBinding> keyBindings();
// The row that a press takes, or null: the box ignores the key.
const KeyBinding* findKey(const KeyPress& press, const StandardKeyMatch& matches);
// Whether the box takes the press from the window's shortcuts (ShortcutOverride).
bool claimsKey(const KeyPress& press, const StandardKeyMatch& matches);
// Whether the press's text is typed into the text: printable characters, a tab, format
// characters (with Ctrl too), private-use characters and whole surrogate pairs; not text that
// comes with Ctrl alone or Ctrl+Shift.
bool isTypedText(const KeyPress& press);

// Runs a command on the session. Returns Command::None when it is done, or the command for
// the view to do: a move up or down that the caret can make, a page key, the clipboard, undo.
// `text` is the text that InsertText types. At the first line, Shift+Up selects to the start;
// at the last, Shift+Down to the end. DeleteEndOfLine at a line's end deletes the line end.
Command runKeyCommand(EditSession& session, Command command, QStringView text);

// What a key press came to: whether the box takes it (or ignores it, for the window), and what
// is left for the view once the session has done its part (runKeyCommand's answer).
struct KeyOutcome {
    bool taken = false;
    Command rest = Command::None;
};

// A key press in the box, in one call: the row it takes (findKey), then its command on the
// session (runKeyCommand). Where the row commits the input method's text first, commitPreedit
// runs before the command: the window holds the text being composed.
KeyOutcome pressKey(EditSession& session, const KeyPress& press, const StandardKeyMatch& matches,
                    const std::function<void()>& commitPreedit);

} // namespace orv::editor::editing
