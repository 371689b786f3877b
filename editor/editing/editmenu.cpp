/*
 * Answers two questions from the passed state alone, keeping nothing between calls, so the caller
 * stores the last anchor and position itself.
 */
#include "editor/editing/editmenu.h"

namespace orv::editor::editing {

EditMenuItems editMenuItems(const EditMenuState& state) {
    EditMenuItems items;
    items.undo = state.canUndo;
    items.redo = state.canRedo;
    items.cut = state.hasSelection;
    items.copy = state.hasSelection;
    items.paste = state.clipboardHasText;
    items.remove = state.hasSelection;
    items.selectAll = !state.textEmpty;
    return items;
}

bool selectionSignalDue(qsizetype lastAnchor, qsizetype lastPosition, qsizetype anchor,
                        qsizetype position) {
    const bool had = lastAnchor != lastPosition;
    const bool has = anchor != position;
    const bool changed = anchor != lastAnchor || position != lastPosition;
    // Going from 2..5 to 2..6 fires; a bare caret going from 3 to 4 does not.
    return had != has || (has && changed);
}

} // namespace orv::editor::editing
