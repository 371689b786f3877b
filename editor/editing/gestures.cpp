#include "editor/editing/gestures.h"

#include "editor/editing/boundaries.h"

namespace orv::editor::editing {

using Move = EditSession::Move;
using Mode = EditSession::Mode;

Gestures::Gestures(EditSession* session, CaretX caretX)
    : m_session(nullptr), m_caretX(std::move(caretX)) {
    attach(session);
}

Gestures::~Gestures() {
    attach(nullptr);
}

void Gestures::attach(EditSession* session) {
    if (m_session) {
        m_session->untrack(&m_word);
        m_session->untrack(&m_line);
    }
    m_session = session;
    m_word = m_line = {};
    if (m_session) {
        m_session->track(&m_word);
        m_session->track(&m_line);
    }
}

void Gestures::setCaret(qsizetype position, bool keepAnchor, Result& result) {
    result.forgetX = true;
    m_session->setPosition(position, keepAnchor ? Mode::KeepAnchor : Mode::MoveAnchor);
    if (!keepAnchor)
        m_word = m_line = {};
}

// The x that Up and Down keep is forgotten only where a press, a move or a release sets the
// caret; one that changes nothing (a Shift+click that extends no word, a press that may start
// a drag) keeps it, as the stock box's text cursor keeps its own.
Gestures::Result Gestures::press(const Point& point, bool shift) {
    Result result;
    m_mightStartDrag = false;
    m_pressed = true;
    const bool near = (point.content - m_doubleClickPoint).toPoint().manhattanLength() <
                      m_settings.startDragDistance;
    if (m_tripleClickOpen && near) {
        // The line that holds the caret, with its line end.
        const qsizetype start = m_session->target(Move::StartOfLine, m_session->position());
        const qsizetype end =
            m_session->target(Move::NextCharacter, m_session->target(Move::EndOfLine, start));
        result.forgetX = true;
        m_session->setSelection(start, end);
        m_line = {true, start, end};
        m_tripleClickOpen = false;
    } else if (shift) {
        if (m_line.hasSelection() || m_word.hasSelection())
            extend(point, result);
        else
            setCaret(point.position, true, result);
    } else {
        if (m_session->hasSelection() && point.position >= m_session->selectionStart() &&
            point.position <= m_session->selectionEnd()) {
            m_mightStartDrag = true;
            m_pressPoint = point.viewport;
            return result;
        }
        setCaret(point.position, false, result);
    }
    result.showCaret = true;
    return result;
}

Gestures::Result Gestures::doubleClick(const Point& point) {
    Result result;
    result.forgetX = true;
    m_mightStartDrag = false;
    // The line of a triple click before stays for a Shift+click, as in the stock box.
    m_session->setPosition(point.position);
    if (m_session->buffer().lineLength(m_session->line()) > 0) {
        selectWordAt(point.position);
        result.forgetPageY = true;
    }
    m_word = {true, m_session->anchor(), m_session->position()};
    m_tripleClickOpen = true;
    m_doubleClickPoint = point.content;
    result.setSelectionClipboard = true;
    return result;
}

Gestures::Result Gestures::move(const Point& point) {
    Result result;
    if (m_mightStartDrag) {
        if ((point.viewport.toPoint() - m_pressPoint.toPoint()).manhattanLength() >
            m_settings.startDragDistance)
            result.startDrag = true;
        return result;
    }
    if (m_line.hasSelection() || m_word.hasSelection())
        extend(point, result);
    else if (m_pressed)
        setCaret(point.position, true, result);
    result.autoScroll = true;
    return result;
}

Gestures::Result Gestures::release(const Point& point, Qt::MouseButton button) {
    Result result;
    if (m_mightStartDrag && button == Qt::LeftButton) {
        // A click on the selection that started no drag puts the caret there.
        m_pressed = false;
        result.forgetX = true;
        m_session->setPosition(point.position);
    }
    if (m_pressed) {
        m_pressed = false;
        result.setSelectionClipboard = true;
    } else if (button == Qt::MiddleButton && m_settings.selectionClipboard) {
        result.forgetX = true;
        m_session->setPosition(point.position);
        result.pasteSelection = true;
    }
    m_mightStartDrag = false;
    return result;
}

void Gestures::dragStarted() {
    m_mightStartDrag = false;
    m_pressed = false;
}

void Gestures::extend(const Point& point, Result& result) {
    if (m_line.hasSelection())
        extendLinewise(point.position, result);
    else if (m_word.hasSelection())
        extendWordwise(point.position, point.viewport.x(), result);
}

void Gestures::selectWordAt(qsizetype position) {
    // As a text cursor selects the word under it: to the word's start, then to its end.
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = buffer.lineOf(position);
    const qsizetype lineStart = buffer.lineStart(line);
    const document::LineBuffer::LinePart part = buffer.linePart(line, position - lineStart, kReach);
    const qsizetype start = lineStart + part.from;
    const WordSpan word = wordAt(part.text, position - start);
    m_session->setSelection(start + word.start, start + word.end);
}

void Gestures::extendWordwise(qsizetype position, qreal x, Result& result) {
    if (position >= m_word.start() && position <= m_word.end()) {
        result.forgetX = true;
        m_session->setSelection(m_word.anchor, m_word.position);
        return;
    }
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = buffer.lineOf(position);
    const qsizetype lineStart = buffer.lineStart(line);
    // As in the stock box, the selection grows only to a word whose start the caret can move
    // back to: not at the very start of a line, nor at its end after a blank or punctuation;
    // and only while the pointer is over that word.
    if (position == lineStart)
        return;
    const document::LineBuffer::LinePart part = buffer.linePart(line, position - lineStart, kReach);
    const QStringView text = part.text;
    const qsizetype start = lineStart + part.from;
    const qsizetype wordStart = startOfWord(text, position - start);
    if (wordStart < 0)
        return;
    const qsizetype wordEnd = endOfWord(text, wordStart);
    if (wordEnd < 0 || wordEnd == wordStart)
        return;
    const qreal startX = m_caretX(start + wordStart);
    const qreal endX = m_caretX(start + wordEnd);
    if (x < startX || x > endX)
        return;
    const qsizetype anchor = position < m_word.position ? m_word.end() : m_word.start();
    result.forgetX = true;
    m_session->setSelection(anchor, x - startX < endX - x ? start + wordStart : start + wordEnd);
}

void Gestures::extendLinewise(qsizetype position, Result& result) {
    result.forgetX = true;
    if (position >= m_line.start() && position <= m_line.end()) {
        m_session->setSelection(m_line.anchor, m_line.position);
        return;
    }
    if (position < m_line.position) {
        m_session->setSelection(m_line.end(), m_session->target(Move::StartOfLine, position));
    } else {
        qsizetype end = m_session->target(Move::EndOfLine, position);
        end = m_session->target(Move::NextCharacter, end);
        m_session->setSelection(m_line.start(), end);
    }
}

} // namespace orv::editor::editing
