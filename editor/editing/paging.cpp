/*
 * Moves the caret by a line or a page through callbacks that answer for the layout. Both functions
 * keep a place across a run of keys, an x or a y held by the caller, so that short lines or the
 * ends of the text don't make the caret drift.
 */
#include "editor/editing/paging.h"

namespace orv::editor::editing {

bool moveLine(EditSession& session, bool down, EditSession::Mode mode, qreal& keptX,
              const std::function<qreal(qsizetype position)>& caretX,
              const std::function<qsizetype(qsizetype line, qreal x)>& columnAt) {
    const document::LineBuffer& buffer = session.buffer();
    const qsizetype line = session.line();
    if (down ? line + 1 >= buffer.lineCount() : line == 0)
        return false;
    if (keptX < 0)
        keptX = caretX(session.position());
    const qsizetype target = down ? line + 1 : line - 1;
    session.setPosition(buffer.lineStart(target) + columnAt(target, keptX), mode);
    return true;
}

void movePage(const PageView& view, bool down, PageY& kept) {
    view.showCaret();
    if (!kept.valid)
        kept.y = view.caretTop();
    // A copy is adjusted below; kept.y stays, so the next page key aims at the same place even if
    // this one stops short.
    qreal lastY = kept.y;
    const qsizetype lines = view.lineCount;
    const qreal visibleHeight = view.height();
    const qreal visibleTop = -view.topOffset();
    if (down) {
        const qreal visibleBottom = visibleTop + visibleHeight;
        qsizetype block = view.topLine();
        qreal h = 0;
        qreal height = view.lineHeight(block);
        bool atEnd = false;
        while (h + height <= visibleBottom) {
            if (block + 1 >= lines) {
                // The last line already fits, so the view stays and only the caret goes down.
                atEnd = true;
                lastY = visibleBottom;
                break;
            }
            h += height;
            ++block;
            height = view.lineHeight(block);
        }
        if (!atEnd)
            view.setTopLine(block);
    } else {
        const qreal previousTop = visibleTop - visibleHeight;
        const qsizetype topLine = view.topLine();
        qsizetype block = topLine;
        qreal h = 0;
        while (h >= previousTop) {
            if (block == 0) {
                if (topLine == 0)
                    lastY = 0;
                break;
            }
            --block;
            h -= view.lineHeight(block);
        }
        // The loop may overshoot: for the same sizes it ends at -120, past -100, so one line is
        // given back. It is not given back if that would leave the view where it was, as with a
        // line taller than the view.
        if (previousTop - h > 0 && block + 1 < lines && block + 1 != topLine)
            ++block;
        view.setTopLine(block);
    }
    lastY -= view.topOffset();
    while (view.moveCaretLine()) {
        const qreal top = view.caretTop() - view.topOffset();
        if (down ? !(top < lastY) : !(top > lastY))
            break;
    }
    view.showCaret();
    kept.valid = true;
}

} // namespace orv::editor::editing
