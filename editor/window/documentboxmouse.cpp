/*
 * Turns mouse and drag events into changes of the session's caret, selection and text. Presses,
 * moves, releases and double clicks go to m_gestures as points, and follow() carries out what the
 * returned result asks for. m_dropPosition is the text position a drag hovers over, -1 when there
 * is none, and painting shows a cursor there. A drag begun here runs inside startDrag(), so this
 * box's own drop handlers can run before that call returns.
 */
#include "editor/window/documentbox.h"

#include "editor/editing/drops.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>

// The document box's mouse: events handed to the gestures (editor/editing/gestures.h), drags and
// drops by the rules of editor/editing/drops.h.
namespace orv::editor::window {

// The mouse

editing::Gestures::Point DocumentBox::gesturePoint(QPointF point) const {
    // Handed over again with each point, so that a changed drag distance counts from the next
    // event on.
    m_gestures.setSettings(
        {QApplication::startDragDistance(), QGuiApplication::clipboard()->supportsSelection()});
    return {positionAt(point), point, contentPoint(point)};
}

void DocumentBox::follow(const editing::Gestures::Result& result) {
    if (result.forgetX)
        m_x = -1;
    if (result.forgetPageY)
        m_pageYValid = false;
    if (result.pasteSelection) {
        if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Selection))
            insertFromMimeData(data);
    }
    if (result.setSelectionClipboard)
        setClipboardSelection();
    if (result.showCaret)
        ensureCursorVisible();
    // Last, because startDrag() does not return until the drag is over.
    if (result.startDrag)
        startDrag();
}

void DocumentBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        m_gestures.otherPress();
        e->ignore();
        return;
    }
    // Committed before the point is turned into a position, since the commit can change the text
    // that positions count in.
    commitPreedit();
    follow(m_gestures.press(gesturePoint(e->position()), e->modifiers() == Qt::ShiftModifier));
}

void DocumentBox::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const editing::Gestures::Result result = m_gestures.move(gesturePoint(e->position()));
    follow(result);
    // The timer runs only while the pointer is outside the viewport. A running one is left alone:
    // restarting it at every move would keep putting off its next tick.
    if (result.autoScroll && e->source() == Qt::MouseEventNotSynthesized) {
        if (viewport()->rect().contains(e->position().toPoint()))
            m_autoScrollTimer.stop();
        else if (!m_autoScrollTimer.isActive())
            m_autoScrollTimer.start(100, this);
    }
}

void DocumentBox::mouseReleaseEvent(QMouseEvent* e) {
    follow(m_gestures.release(gesturePoint(e->position()), e->button()));
    if (m_autoScrollTimer.isActive()) {
        m_autoScrollTimer.stop();
        ensureCursorVisible();
    }
}

void DocumentBox::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    commitPreedit();
    follow(m_gestures.doubleClick(gesturePoint(e->position())));
    m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
}

void DocumentBox::startDrag() {
    // The drag's own loop takes the release.
    m_gestures.dragStarted();
    auto* drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    // Noted before exec(), because a drop into this same box changes the session while exec() is
    // still running. movedOut() then decides from it whether the selected text is still to be
    // removed.
    const editing::DraggedSelection dragged = editing::draggedSelection(*m_session);
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (editing::movedOut(*m_session, dragged, action == Qt::MoveAction, isOwnDrag(drag->target())))
        m_session->removeSelectedText();
}

bool DocumentBox::isOwnDrag(const QObject* object) const {
    // Drag events can name the viewport instead of the box. A null object, as for a drag from
    // another program, is not its own.
    return object && (object == this || object == viewport());
}

void DocumentBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!editing::carriesText(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dropPosition = positionAt(event->position());
    event->acceptProposedAction();
    viewport()->update();
}

void DocumentBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!editing::carriesText(event->mimeData())) {
        event->ignore();
        return;
    }
    m_dropPosition = positionAt(event->position());
    if (editing::offersDropAt(*m_session, isOwnDrag(event->source()), m_dropPosition))
        event->acceptProposedAction();
    else
        event->ignore();
    viewport()->update();
}

void DocumentBox::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropPosition = -1;
    viewport()->update();
}

void DocumentBox::dropEvent(QDropEvent* event) {
    // Cleared before the first return, so that a refused drop leaves no mark behind either.
    m_dropPosition = -1;
    const QMimeData* data = event->mimeData();
    if (!editing::carriesText(data)) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position());
    const bool copy = event->dropAction() == Qt::CopyAction;
    switch (editing::dropAt(*m_session, isOwnDrag(event->source()), copy, position)) {
    case editing::Drop::Refused:
        event->ignore();
        return;
    case editing::Drop::Inside:
        m_session->moveSelection(position, copy);
        // Tells the drag's source what was really done. acceptProposedAction() would put the
        // proposed action back in its place.
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
        break;
    case editing::Drop::FromOutside:
        m_session->setPosition(position);
        insertFromMimeData(data);
        event->acceptProposedAction();
        break;
    }
    setFocus();
    ensureCursorVisible();
}

} // namespace orv::editor::window
