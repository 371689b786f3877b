#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <functional>
#include <optional>

// How far the document box's view scrolls to show the caret, and how fast it scrolls by itself
// while a drag selects past its edges: the rules, without the window. Places are the view's
// pixels.
namespace orv::editor::editing {

// What the view knows of a line that is to show.
struct LineToShow {
    qsizetype line = 0;
    // The line's top in the view (below the view's top margin when the first line is at the top).
    qreal top = 0;
    // How far the top line lies below the view's top (its top margin, on the first line).
    qreal topOffset = 0;
    // The height of what the view shows.
    qreal visibleHeight = 0;
    // The view's margin above the first line.
    qreal margin = 0;
    // The line's own height, and the height of a line as the view stacks it (for the lines above).
    std::function<qreal(qsizetype line)> naturalHeight;
    std::function<qreal(qsizetype line)> blockHeight;
};

// The line to put at the view's top so that the line shows, as the stock text box scrolls: a
// line above the view comes to the top; a line that reaches the view's bottom comes to the
// bottom, with as many whole lines above it as fit. Nothing when the line shows already.
std::optional<qsizetype> topLineToShow(const LineToShow& show);

// Whether the caret's rectangle leaves the view above or below (then the view shows its line).
bool caretLeavesVertically(const QRect& caret, const QRect& visible);

// A horizontal scroll that shows the caret: the scroll bar's value that puts the caret in the
// view's middle, and the width of text that the range must reach for it.
struct HorizontalShow {
    int value = 0;
    int neededWidth = 0;
};

// Nothing when the caret's rectangle lies within the view across; scroll is the horizontal
// scroll bar's value now.
std::optional<HorizontalShow> horizontalShow(const QRect& caret, const QRect& visible, int scroll);

// One tick of the scroll while a drag selects: the pointer's distance outside the view sets the
// next tick's interval (the farther, the faster), and each direction the pointer is out of the
// view by scrolls one step towards it (-1, 0 or +1).
struct AutoScrollTick {
    // The scrolling ends (the pointer came back into the view).
    bool stop = false;
    // Milliseconds to the next tick.
    int interval = 0;
    int vertical = 0;
    int horizontal = 0;
};

AutoScrollTick autoScrollTick(const QPoint& pointer, const QRect& visible);

} // namespace orv::editor::editing
