/*
 * Connects a scroll area to one editing session and turns the session's signals into repaints,
 * scroll ranges, accessibility notices and the box's own signals. Each text change first updates
 * the layout cache and widens the range of lines to repaint; when the session reports the edit as
 * done, that range is repainted and listeners are told. The session can be swapped for another,
 * and attach() then sets the remembered caret, layouts and revision to match the new one. Most
 * methods use the session unchecked, so one must be attached before they run.
 */
#include "editor/window/documentbox.h"

#include "editor/editing/editmenu.h"
#include "editor/editing/lineends.h"
#include "editor/editing/scrolling.h"
#include "editor/view/documentaccessible.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QInputMethod>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleHints>

#include <algorithm>

// The document box: its text and sessions, the notices that follow their changes, focus, the
// caret's blinking and the timers.
namespace orv::editor::window {

using editing::EditSession;

DocumentBox::DocumentBox(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_gestures(nullptr,
                 [this](qsizetype position) {
                     // The gestures work in the viewport's coordinates, so the horizontal scroll
                     // is taken off.
                     return cursorX(position) - horizontalScrollBar()->value();
                 }),
      m_notices(this, [this] {
          // There is no session before the first attach(), nor while setAside() has moved the old
          // one out.
          if (!m_session)
              return view::AccessibleNotices::Caret{0, 0};
          return view::AccessibleNotices::Caret{m_session->boxPosition(m_session->position()),
                                                m_session->boxPosition(m_session->anchor())};
      }) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Without this, Qt may merge repeated key presses into one event carrying several characters.
    setAttribute(Qt::WA_KeyCompression, false);
    setAcceptDrops(true);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(1);
    view::installDocumentAccessibility();
    attach(std::make_unique<EditSession>());
}

DocumentBox::~DocumentBox() = default;

// Takes ownership of the session and destroys the one held before, unless it was moved out first.
// The gestures let go of the old session ahead of that, so they do not keep a pointer to a
// destroyed object.
void DocumentBox::attach(std::unique_ptr<EditSession> session) {
    if (m_session)
        disconnect(m_session.get(), nullptr, this, nullptr);
    m_gestures.attach(nullptr);
    m_session = std::move(session);
    m_gestures.attach(m_session.get());
    connect(m_session.get(), &EditSession::textChanged, this, &DocumentBox::followTextChange);
    connect(m_session.get(), &EditSession::cursorChanged, this, &DocumentBox::followCursorChange);
    // The notice takes the removed characters now, while the buffer still holds them and the
    // position can still be mapped. A removal above kMaxChange is told as a change of the whole
    // text, which saves copying it.
    connect(m_session.get(), &EditSession::textAboutToBeRemoved, this,
            [this](qsizetype position, qsizetype count) {
                if (!QAccessible::isActive())
                    return;
                if (count > view::AccessibleNotices::kMaxChange)
                    m_notices.changedWhole();
                else
                    m_notices.removed(
                        m_session->boxPosition(position),
                        editing::lineEndsAsLf(m_session->buffer().text(position, count)));
            });
    // Waits for the end of the edit, which may consist of several text changes, so that the work
    // is done once and listeners of textChanged() find the box already up to date.
    connect(m_session.get(), &EditSession::edited, this, [this] {
        adjustScrollBars(Wider::Soon);
        updateEditedLines();
        m_notices.tell();
        emit textChanged();
    });
    // Revision numbers do not tell two buffers apart, and a long line's layout reads from the old
    // buffer, so every layout has to go before the new text is measured.
    m_layouts.reset(m_session->buffer());
    m_maxWidth = 0;
    m_x = -1;
    m_pageYValid = false;
    // The last known caret is taken from the new session; otherwise its first move would be
    // compared with a place in the old text.
    m_lastPosition = m_session->position();
    m_lastAnchor = m_session->anchor();
    m_lastSelectionPosition = m_session->position();
    m_shownPosition = m_session->position();
    m_shownAnchor = m_session->anchor();
    // A first line of -1 means that no lines wait for a repaint.
    m_editedFirst = -1;
    m_editedRevision = m_session->buffer().revision();
    m_notices.reset();
    adjustScrollBars();
    viewport()->update();
}

QString DocumentBox::text() const {
    return m_session->buffer().text();
}

// Starts over with a new text: a session set aside is given up, and an unfinished preedit is
// dropped, not committed as in replaceText().
void DocumentBox::setText(const QString& text, std::shared_ptr<const textfile::KeptBytes> kept,
                          document::LineScan* lines) {
    m_aside = AsideState();
    m_preedit.clear();
    m_topLine = 0;
    // A new text keeps nothing of the old one's caret: neither the x that Up and Down keep nor
    // the place that the page keys keep.
    m_x = -1;
    m_pageYValid = false;
    // The width is found again from the lines that the new text's first adjustment lays out
    // (its last page, as a text document lays it out).
    m_maxWidth = 0;
    m_session->setText(text, std::move(kept), lines);
    horizontalScrollBar()->setValue(0);
    adjustScrollBars();
    setTopLine(0);
}

// A session set aside is given up here too, so a later restoreAside() does nothing. The preedit is
// committed first, so that it is not left open over text that is about to change.
void DocumentBox::replaceText(const QString& text) {
    m_aside = AsideState();
    commitPreedit();
    m_session->replaceText(text);
    ensureCursorVisible();
}

// Puts the session away with its scroll position and goes on with an empty one. The preedit is
// committed while its own session is still attached. A session set aside earlier is destroyed when
// the new state takes its place.
void DocumentBox::setAside() {
    commitPreedit();
    AsideState aside;
    aside.topLine = m_topLine;
    aside.horizontal = horizontalScrollBar()->value();
    aside.session = std::move(m_session);
    m_topLine = 0;
    attach(std::make_unique<EditSession>());
    m_aside = std::move(aside);
    horizontalScrollBar()->setValue(0);
    // Swapping sessions is not an edit and raises no edited signal, so the change of text is told
    // here.
    emit textChanged();
}

// Brings back the session set aside and destroys the one used meanwhile; with none set aside it
// does nothing. The state is moved out first, so a second call finds it empty.
void DocumentBox::restoreAside() {
    if (!m_aside.session)
        return;
    AsideState aside = std::move(m_aside);
    m_aside = AsideState();
    m_topLine = aside.topLine;
    attach(std::move(aside.session));
    // The scroll values are set after attach() has fitted the ranges to the restored text, since a
    // scroll bar clamps its value to the range it has.
    horizontalScrollBar()->setValue(aside.horizontal);
    setTopLine(aside.topLine);
    emit textChanged();
}

void DocumentBox::followTextChange(qsizetype position, qsizetype, qsizetype added) {
    // The cache can follow only one revision at a time, so it is brought up to date at each change
    // and not once at the end of the edit.
    m_layouts.follow(m_session->buffer());
    // The lines to repaint once the edit is done.
    const document::LineChange& change = m_session->buffer().lastChange();
    // After a whole change or a skipped revision the lines touched are unknown, and everything
    // from the first line down is repainted.
    if (change.whole || change.revision != m_editedRevision + 1) {
        m_editedFirst = 0;
        m_editedBelow = true;
    } else if (m_editedFirst < 0) {
        m_editedFirst = change.first;
        m_editedLast = change.last + change.delta;
        m_editedBelow = change.delta != 0;
    } else {
        // Lines before the change keep their numbers; those after it are repainted anyway
        // when it moved them.
        m_editedFirst = qMin(m_editedFirst, change.first);
        m_editedLast = qMax(m_editedLast, change.last + change.delta);
        m_editedBelow = m_editedBelow || change.delta != 0;
    }
    m_editedRevision = m_session->buffer().revision();
    if (added > 0 && QAccessible::isActive()) {
        if (added > view::AccessibleNotices::kMaxChange)
            m_notices.changedWhole();
        else
            m_notices.inserted(m_session->boxPosition(position),
                               editing::lineEndsAsLf(m_session->buffer().text(position, added)));
    }
}

void DocumentBox::followCursorChange() {
    // The x that vertical moves aim for survives only a move that asked to keep it.
    if (!m_keepX)
        m_x = -1;
    // The caret's y that the page keys keep is forgotten when the caret moves otherwise.
    if (!m_inPageMove && m_session->position() != m_lastPosition)
        m_pageYValid = false;
    restartBlinking();
    updateCaretAndSelection();
    if (m_session->position() != m_lastPosition) {
        m_lastPosition = m_session->position();
        m_notices.caretMoved();
        emit cursorPositionChanged();
    }
    emitSelectionIfChanged();
    // During an edit the notices wait for its end, where the edited handler tells them together
    // with the text changes.
    if (!m_session->isEditing())
        m_notices.tell();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void DocumentBox::emitSelectionIfChanged() {
    // As a text box tells it: when a selection starts, changes or ends.
    const bool due = editing::selectionSignalDue(m_lastAnchor, m_lastSelectionPosition,
                                                 m_session->anchor(), m_session->position());
    // Stored before the signal goes out, so a listener that moves the caret is compared with the
    // new selection.
    m_lastAnchor = m_session->anchor();
    m_lastSelectionPosition = m_session->position();
    if (due)
        emit selectionChanged();
}

void DocumentBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    adjustScrollBars();
}

void DocumentBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The text is the same, so the cache is only emptied and stays in step with the buffer;
        // the widest line is measured anew in the new font.
        m_layouts.clear();
        m_maxWidth = 0;
        adjustScrollBars();
        viewport()->update();
    }
}

bool DocumentBox::focusNextPrevChild(bool) {
    // Tab is a character of the text.
    return false;
}

void DocumentBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    restartBlinking();
    viewport()->update();
}

void DocumentBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    m_caretOn = false;
    viewport()->update();
}

// Shows the caret at once, so that it stays visible while it moves. The flash time covers both
// phases: 1000 ms gives 500 on and 500 off. Below 2 the half would be zero, so the timer stops and
// the caret stays on.
void DocumentBox::restartBlinking() {
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash >= 2)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void DocumentBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_tripleClickTimer.timerId()) {
        // The timer would fire again if it were not stopped, and the interval ends only once.
        m_tripleClickTimer.stop();
        m_gestures.doubleClickIntervalEnded();
    } else if (event->timerId() == m_widerRangeTimer.timerId()) {
        m_widerRangeTimer.stop();
        adjustScrollBars();
    } else if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
        // Only the caret's place is repainted, two pixels wider on each side.
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        const QRect visible = viewport()->rect();
        // The pointer's place is asked for directly, because a pointer held still sends no move
        // events while the text scrolls.
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        // A move event is made up while the left button is down, so the selection keeps growing as
        // text scrolls under a still pointer. With a drop position set this is left out.
        if (m_dropPosition < 0 && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            QMouseEvent move(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::LeftButton,
                             Qt::LeftButton, QGuiApplication::keyboardModifiers());
            mouseMoveEvent(&move);
        }
        const editing::AutoScrollTick tick = editing::autoScrollTick(pos, visible);
        if (tick.stop) {
            m_autoScrollTimer.stop();
        } else {
            // Restarted at each tick, since the interval can change with the pointer's place.
            m_autoScrollTimer.start(tick.interval, this);
            if (tick.vertical != 0)
                verticalScrollBar()->triggerAction(tick.vertical < 0
                                                       ? QAbstractSlider::SliderSingleStepSub
                                                       : QAbstractSlider::SliderSingleStepAdd);
            if (tick.horizontal != 0)
                horizontalScrollBar()->triggerAction(tick.horizontal < 0
                                                         ? QAbstractSlider::SliderSingleStepSub
                                                         : QAbstractSlider::SliderSingleStepAdd);
        }
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

} // namespace orv::editor::window
