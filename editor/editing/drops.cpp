/*
 * Decides what a drag may do by comparing places with the session's selection; nothing is edited
 * here. draggedSelection is taken when a drag begins and handed to movedOut when it ends.
 */
#include "editor/editing/drops.h"

namespace orv::editor::editing {

bool carriesText(const QMimeData* data) {
    return data && (data->hasText() || data->hasUrls());
}

bool offersDropAt(const EditSession& session, bool own, qsizetype position) {
    // With 5 to 9 selected, 6 to 8 are not offered but 5 and 9 are; there dropAt refuses a move
    // and allows a copy.
    return !(own && session.hasSelection() && position > session.selectionStart() &&
             position < session.selectionEnd());
}

Drop dropAt(const EditSession& session, bool own, bool copy, qsizetype position) {
    if (!own || !session.hasSelection())
        return Drop::FromOutside;
    if (!copy && position >= session.selectionStart() && position <= session.selectionEnd())
        return Drop::Refused;
    return Drop::Inside;
}

DraggedSelection draggedSelection(const EditSession& session) {
    return {session.selectionStart(), session.selectionEnd(), session.selectedText()};
}

bool movedOut(const EditSession& session, const DraggedSelection& dragged, bool moved,
              bool ownTarget) {
    return moved && !ownTarget && session.selectionStart() == dragged.start &&
           session.selectionEnd() == dragged.end && session.selectedText() == dragged.text;
}

} // namespace orv::editor::editing
