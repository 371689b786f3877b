#pragma once

#include "editor/editing/editsession.h"

#include <QtGlobal>

#include <functional>

// Up, Down and the page keys of the document box, without the window: where the caret goes
// and how far the view moves, over what the view knows of its lines.
namespace orv::editor::editing {

// Up or Down: the caret goes to the line above or below, at the x that it had when a run of
// Up and Down began (`keptX`, negative when there is none yet: then it is the caret's x now,
// and kept). Returns false, changing nothing, at the first line (Up) or the last (Down).
// caretX is the x of the caret at a position, columnAt the column of a line nearest to an x:
// the view's layout answers both.
bool moveLine(EditSession& session, bool down, EditSession::Mode mode, qreal& keptX,
              const std::function<qreal(qsizetype position)>& caretX,
              const std::function<qsizetype(qsizetype line, qreal x)>& columnAt);

// What the page keys need of the view. Heights and places are in the view's pixels.
struct PageView {
    qsizetype lineCount = 0;
    // A line's height as the view stacks it (the last one with the view's bottom margin).
    std::function<qreal(qsizetype line)> lineHeight;
    // The height of what the view shows.
    std::function<qreal()> height;
    // The line at the view's top, and a scroll that puts another there.
    std::function<qsizetype()> topLine;
    std::function<void(qsizetype line)> setTopLine;
    // How far the top line lies below the view's top (its top margin, on the first line).
    std::function<qreal()> topOffset;
    // The caret's top in the view.
    std::function<qreal()> caretTop;
    // Moves the caret one line down (or up) keeping its x; false at the last (or first) line.
    std::function<bool()> moveCaretLine;
    // Scrolls the view so that the caret shows.
    std::function<void()> showCaret;
};

// The caret's place in the view that a run of page keys keeps: the first page key takes it,
// and it holds until the caret moves otherwise (then the view sets `valid` false).
struct PageY {
    qreal y = 0;
    bool valid = false;
};

// One page key, as the stock text box pages: the view moves by the lines that fit in it, then
// the caret moves line by line, keeping its x, until it is as far from the view's top as it
// was (at the first or last line, as far as it can).
void movePage(const PageView& view, bool down, PageY& kept);

} // namespace orv::editor::editing
