#pragma once

#include "editor/editing/editsession.h"

#include <QMimeData>
#include <QString>

// Drag and drop in the document box, without the window: what a drag over the box may drop,
// what a drop does, and whether a drag that the box started takes its text away.
namespace orv::editor::editing {

// Whether a drag carries what the box takes: text, or file names (taken as their text).
bool carriesText(const QMimeData* data);

// Whether a drop at `position` is offered while a drag is over the box. Text dragged from the
// box (`own`) onto the inside of its own selection has nowhere to go.
bool offersDropAt(const EditSession& session, bool own, qsizetype position);

// What a drop at `position` does.
enum class Drop {
    Refused,     // nothing: the box's own text dropped on its own selection (edges included)
    Inside,      // the box's own selection moved, or copied, there, its line ends kept
    FromOutside, // the caret goes there and the data is inserted as a paste is
};
Drop dropAt(const EditSession& session, bool own, bool copy, qsizetype position);

// The selection that a drag of the box carries away, as it was when the drag began.
struct DraggedSelection {
    qsizetype start = 0;
    qsizetype end = 0;
    QString text;
};
DraggedSelection draggedSelection(const EditSession& session);

// Whether the text goes from the box once its drag has ended: it was moved (not copied) into
// another program, and the selection is still what was dragged.
bool movedOut(const EditSession& session, const DraggedSelection& dragged, bool moved,
              bool ownTarget);

} // namespace orv::editor::editing
