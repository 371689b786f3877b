#pragma once

#include <QtGlobal>

// The document box's context menu and its selection signal: which items a state enables and
// when the selection is told to have changed, without the window.
namespace orv::editor::editing {

// What the menu's items depend on.
struct EditMenuState {
    bool hasSelection = false;
    bool canUndo = false;
    bool canRedo = false;
    // The clipboard holds text (empty text counts, as it does for a paste).
    bool clipboardHasText = false;
    bool textEmpty = true;
};

// Which of the context menu's items are enabled.
struct EditMenuItems {
    bool undo = false;
    bool redo = false;
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool remove = false;
    bool selectAll = false;
};

EditMenuItems editMenuItems(const EditMenuState& state);

// Whether the selection-changed signal fires, as a text box sends it: when a selection starts
// or ends, and while there is one, whenever its anchor or caret moves; a caret moving with no
// selection before or after sends nothing. lastAnchor and lastPosition are what the signal
// last saw (or the state when the text was set).
bool selectionSignalDue(qsizetype lastAnchor, qsizetype lastPosition, qsizetype anchor,
                        qsizetype position);

} // namespace orv::editor::editing
