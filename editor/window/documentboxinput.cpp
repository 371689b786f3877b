/*
 * Holds an input method's composition apart from the buffer and answers its queries about the text
 * around the caret. inputMethodEvent() inserts committed text through the session but keeps the
 * preedit in m_preedit, so a change of preedit has to clear the cached layouts. Positions
 * exchanged with the input method count from the start of surroundingText(), except for
 * ImAbsolutePosition; the queries and the Selection attribute must keep to that same origin.
 */
#include "editor/window/documentbox.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QScrollBar>

// The document box's input method: the preedit shown inline at the caret, and the queries.
namespace orv::editor::window {

// Input methods

void DocumentBox::commitPreedit() {
    if (m_preedit.isEmpty())
        return;
    // The commit comes back as an event through inputMethodEvent(), which replaces m_preedit. If a
    // preedit is still there afterwards, it is dropped without being inserted.
    QGuiApplication::inputMethod()->commit();
    if (!m_preedit.isEmpty()) {
        m_preedit.clear();
        m_preeditAttributes.clear();
        m_layouts.clear();
        viewport()->update();
    }
}

void DocumentBox::inputMethodEvent(QInputMethodEvent* event) {
    // Read before m_preedit is overwritten; it tells the start of a composition from its later
    // steps.
    const bool wasPreediting = !m_preedit.isEmpty();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 && !m_session->hasSelection()) {
            // The start is relative to the caret: with the caret at 10, start -3 and length 3
            // select 7 to 10, which the insertion then replaces. An existing selection takes
            // precedence over this range.
            const qsizetype from = m_session->position() + event->replacementStart();
            m_session->setSelection(from, from + event->replacementLength());
        }
        m_session->insertText(event->commitString());
    }
    m_preedit = event->preeditString();
    m_preeditAttributes.clear();
    m_layouts.clear();
    // The preedit's cursor stands at its end and is visible unless a Cursor attribute says
    // otherwise; a length of 0 there hides it.
    m_preeditCursor = int(m_preedit.size());
    m_preeditCursorVisible = true;
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = a.start;
            m_preeditCursorVisible = a.length != 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            m_preeditAttributes << a;
        } else if (a.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            // Computed after the commit, from the line the caret is on now. With the surrounding
            // text starting at 100, a start of 5 and a length of 3 select 105 to 108.
            const qsizetype start =
                m_session->buffer().lineStart(m_session->line()) + surroundingText().from;
            m_session->setSelection(start + a.start, start + a.start + a.length);
        }
    }
    // Starting a composition replaces the selection, as typing does.
    if (!m_preedit.isEmpty() && m_session->hasSelection() && !wasPreediting)
        m_session->removeSelectedText();
    ensureCursorVisible();
    viewport()->update();
    event->accept();
}

document::LineBuffer::LinePart DocumentBox::surroundingText() const {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = m_session->line();
    const qsizetype column = m_session->position() - buffer.lineStart(line);
    if (buffer.lineLength(line) <= kSurroundingReach)
        return buffer.linePart(line, column, kSurroundingReach);
    // 65536 / 16 is 4096 characters on either side: a caret at column 10000 of a very long line
    // gets about columns 5904 to 14096.
    document::LineBuffer::LinePart part = buffer.linePart(line, column, kSurroundingReach / 16);
    // Not between the halves of a surrogate pair.
    if (!part.text.isEmpty() && part.text.front().isLowSurrogate()) {
        part.text.remove(0, 1);
        // The part now begins one character later, and positions are counted from there.
        ++part.from;
    }
    // Cut only when the part ends after the caret; otherwise the caret would lie outside the text
    // given.
    if (!part.text.isEmpty() && part.text.back().isHighSurrogate() &&
        part.from + part.text.size() > column)
        part.text.chop(1);
    return part;
}

QVariant DocumentBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = m_session->line();
    const qsizetype lineStart = buffer.lineStart(line);
    // Positions are given in the text around the caret.
    const document::LineBuffer::LinePart around = surroundingText();
    const qsizetype start = lineStart + around.from;
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // cursorRect() is in viewport coordinates, while the query is answered in those of the
        // box.
        return QRectF(cursorRect()).translated(viewport()->pos());
    case Qt::ImAnchorRectangle: {
        const qsizetype anchor = m_session->anchor();
        const qsizetype anchorLine = buffer.lineOf(anchor);
        return QRectF(cursorX(anchor) - horizontalScrollBar()->value(), lineTop(anchorLine), 1,
                      layoutOf(anchorLine)->height())
            .translated(viewport()->pos());
    }
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return int(m_session->position() - start);
    case Qt::ImAnchorPosition: {
        const qsizetype anchor = m_session->anchor();
        // The anchor may be on another line or outside the part, so it is clamped: an anchor at 50
        // with the part starting at 100 gives 0.
        return int(qBound<qsizetype>(0, anchor - start, around.text.size()));
    }
    case Qt::ImSurroundingText:
        return around.text;
    case Qt::ImCurrentSelection:
        return m_session->selectedText();
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImTextBeforeCursor:
        return around.text.left(m_session->position() - start);
    case Qt::ImTextAfterCursor:
        return around.text.mid(m_session->position() - start);
    case Qt::ImAbsolutePosition:
        return qlonglong(m_session->position());
    case Qt::ImReadOnly:
        return false;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace orv::editor::window
