/*
 * Works out scrolling from sizes and positions alone: which line to put on top, how far to go
 * sideways, and how fast to scroll while the pointer is outside. The caller does the scrolling; an
 * empty optional means that none is needed.
 */
#include "editor/editing/scrolling.h"

namespace orv::editor::editing {

std::optional<qsizetype> topLineToShow(const LineToShow& show) {
    const qreal visibleTop = -show.topOffset;
    const qreal visibleBottom = visibleTop + show.visibleHeight;
    const qreal top = show.top - show.topOffset;
    const qreal bottom = top + show.naturalHeight(show.line);
    if (bottom >= visibleBottom) {
        qreal h = show.naturalHeight(show.line);
        qsizetype block = show.line;
        qsizetype previous = show.line;
        while (h < show.visibleHeight && block > 0) {
            previous = block;
            --block;
            h += show.blockHeight(block);
        }
        // At the first line the margin above it must fit too.
        const qreal offset = block == 0 ? -show.margin : 0;
        return h - offset <= show.visibleHeight ? block : previous;
    }
    if (top < visibleTop)
        return show.line;
    return std::nullopt;
}

bool caretLeavesVertically(const QRect& caret, const QRect& visible) {
    return caret.top() < visible.top() || caret.bottom() > visible.bottom();
}

std::optional<HorizontalShow> horizontalShow(const QRect& caret, const QRect& visible, int scroll) {
    if (caret.left() >= visible.left() && caret.right() <= visible.right())
        return std::nullopt;
    const int x = caret.center().x() + scroll;
    return HorizontalShow{x - visible.width() / 2, x + 2};
}

AutoScrollTick autoScrollTick(const QPoint& pointer, const QRect& visible) {
    // Negative inside, otherwise the distance outside: for a top of 0 and height 100, y = 120
    // gives 20 and y = 50 gives -50.
    const int deltaY =
        qMax(pointer.y() - visible.top(), visible.bottom() - pointer.y()) - visible.height();
    const int deltaX =
        qMax(pointer.x() - visible.left(), visible.right() - pointer.x()) - visible.width();
    int delta = qMax(deltaX, deltaY);
    AutoScrollTick tick;
    if (delta < 0) {
        tick.stop = true;
        return tick;
    }
    // The floor of 7 avoids dividing by zero and caps the interval at 100; a distance of 20 gives
    // 12, and above 70 it is 0.
    delta = qMax(delta, 7);
    tick.interval = 4900 / (delta * delta);
    if (deltaY > 0)
        tick.vertical = pointer.y() < visible.center().y() ? -1 : 1;
    if (deltaX > 0)
        tick.horizontal = pointer.x() < visible.center().x() ? -1 : 1;
    return tick;
}

} // namespace orv::editor::editing
