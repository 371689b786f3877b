#pragma once

#include "editor/editing/editsession.h"
#include "editor/editing/gestures.h"
#include "editor/view/accessiblenotices.h"
#include "editor/view/layoutcache.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QString>
#include <QTextCursor>

#include <memory>

class QMenu;
class QMimeData;

namespace orv::editor::window {

// The document box: a plain text box over a line buffer that gives back exactly the text it
// was given. Each CR LF, lone LF and lone CR ends a line and is kept as it is; every other
// character, U+00A0 and U+2028 among them, is kept as it is. Keys, clicks, undo and the
// clipboard behave as in a plain text box without wrapping; Enter and Shift+Enter make a CR LF.
//
// Only the lines in view are laid out (one layout per line, kept in a layout cache that follows
// the edits, until the line itself is edited or the font changes; a very long line in pieces),
// so a text of any size and a line of any length show at once.
//
// What a key, a click or a drag does is decided in editor/editing (the key map, the gestures);
// the box binds events to them. Its parts: documentbox.cpp (text, sessions, focus, timers),
// documentboxview.cpp (layout, scrolling, painting), documentboxkeys.cpp, documentboxmouse.cpp
// (with drag and drop), documentboxclipboard.cpp (with undo and the context menu) and
// documentboxinput.cpp (the input method).
class DocumentBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DocumentBox(QWidget* parent = nullptr);
    ~DocumentBox() override;

    // The exact text.
    QString text() const;
    const document::LineBuffer& buffer() const { return m_session->buffer(); }
    editing::EditSession& session() { return *m_session; }
    const editing::EditSession& session() const { return *m_session; }
    // Replaces the whole text at once; the undo history starts afresh. `kept`: the bytes that
    // ReadTextFile kept for the text, `lines` its lines found while it was read
    // (document::LineBuffer::setText).
    void setText(const QString& text, std::shared_ptr<const textfile::KeptBytes> kept = {},
                 document::LineScan* lines = nullptr);
    // Replaces the whole text as one edit, which Ctrl+Z undoes.
    void replaceText(const QString& text);

    // Shows the empty text and keeps the current one aside with its caret, scroll position and
    // undo history; restoreAside() brings it back as it was, setText() lets it go.
    void setAside();
    void restoreAside();

    bool hasSelection() const { return m_session->hasSelection(); }
    // Moves the caret as a text cursor's move of that name does, and shows it.
    void moveCursor(QTextCursor::MoveOperation operation,
                    QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);

    // The caret's rectangle in the viewport.
    QRect cursorRect() const;
    // The place of the caret before `position` in the viewport, unrounded, without a width.
    QRectF placeOf(qsizetype position) const;
    // The position in the buffer under a point of the viewport.
    qsizetype positionAt(QPointF point) const;
    int firstVisibleLine() const;

    void undo();
    void redo();
    void cut();
    void copy();
    void paste();
    void selectAll();
    QMenu* createStandardContextMenu();
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The horizontal distance between tab stops, in pixels.
    static constexpr qreal kTabStopDistance = 80;
    // The space around the text, as a text document has it.
    static constexpr qreal kMargin = 4;

signals:
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // Copies give line ends as LF, every other character as it is.
    QMimeData* createMimeDataFromSelection() const;
    // Pastes text from outside the box with each of its line ends as CR LF; data with no text
    // changes nothing.
    void insertFromMimeData(const QMimeData* source);

private:
    void attach(std::unique_ptr<editing::EditSession> session);
    void followTextChange(qsizetype position, qsizetype removed, qsizetype added);
    void followCursorChange();

    // Layout
    view::LineLayout* layoutOf(qsizetype line) const;
    // The height of a line as the box stacks it (the last line with the bottom margin).
    qreal blockHeight(qsizetype line) const;
    qreal naturalHeight(qsizetype line) const;
    // The top of a line in the viewport, counted from the top line (far lines approximately).
    qreal lineTop(qsizetype line) const;
    // A point of the viewport in the coordinates of the whole text (from its top left corner),
    // in which the places of a double click and the press after it are compared, so that a
    // press on another line of the text after a scroll is no triple click.
    QPointF contentPoint(QPointF point) const;
    qreal topOffset() const;
    qreal cursorX(qsizetype position) const;
    qsizetype columnAtX(qsizetype line, qreal x) const;
    // How a wider horizontal range is set: at once, or within kWiderRangeMs. A key that widens
    // the widest line would repaint the horizontal scroll bar (a costly paint) at every key;
    // soon, it repaints it once in that time. A narrower range is always set at once.
    enum class Wider { Now, Soon };
    static constexpr int kWiderRangeMs = 100;
    void adjustScrollBars(Wider wider = Wider::Now);
    void setTopLine(qsizetype line);
    void ensureCursorVisible();
    void ensureLineVisible(qsizetype line);

    // Keys and moves (what each key does is the key map's, editor/editing/keymap.h)
    bool moveVertically(bool down, editing::EditSession::Mode mode);
    void pageUpDown(bool down, editing::EditSession::Mode mode);
    void afterKey();
    void pasteFrom(QClipboard::Mode mode);

    // Mouse (what a click, a double click or a drag does is the gestures', editor/editing)
    editing::Gestures::Point gesturePoint(QPointF point) const;
    void follow(const editing::Gestures::Result& result);
    void startDrag();
    // Whether a drag's source or target is the box itself.
    bool isOwnDrag(const QObject* object) const;
    void setClipboardSelection();

    // The caret's line as an input method is given it: the whole line, or on a line longer
    // than kSurroundingReach the characters within a sixteenth of that of the caret.
    document::LineBuffer::LinePart surroundingText() const;
    static constexpr qsizetype kSurroundingReach = 65536;
    void commitPreedit();
    void restartBlinking();
    void emitSelectionIfChanged();

    // Repaints lines [first, last] where they are in view, and with `below` everything under
    // the first of them; a line whose height is not what it was painted with repaints what is
    // under it as well.
    void updateLines(qsizetype first, qsizetype last, bool below);
    // Repaints what shows the caret and the selection: the lines they were on and are on now.
    void updateCaretAndSelection();
    // Repaints the lines that the edits since the last call changed.
    void updateEditedLines();

    std::unique_ptr<editing::EditSession> m_session;
    struct AsideState {
        std::unique_ptr<editing::EditSession> session;
        qsizetype topLine = 0;
        int horizontal = 0;
    };
    AsideState m_aside;

    qsizetype m_topLine = 0;
    bool m_adjustingScrollBars = false;
    // Painting, hit testing and the accessibility interface all lay lines out through it.
    mutable view::LayoutCache m_layouts;
    mutable qreal m_maxWidth = 0;

    // The x that Up, Down and the page keys keep, -1 until one of them is used.
    qreal m_x = -1;
    bool m_keepX = false;
    // The caret's y that the page keys keep.
    qreal m_pageY = 0;
    bool m_pageYValid = false;
    bool m_inPageMove = false;

    // The mouse: the gestures follow the current session (so are destroyed before it); the
    // timer ends the double-click interval in which a press is a triple click.
    mutable editing::Gestures m_gestures;
    QBasicTimer m_tripleClickTimer;
    QBasicTimer m_autoScrollTimer;
    QBasicTimer m_widerRangeTimer; // sets a wider horizontal range (adjustScrollBars)
    qsizetype m_dropPosition = -1;

    // The caret
    QBasicTimer m_blinkTimer;
    bool m_caretOn = true;

    // Input method
    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditAttributes;
    int m_preeditCursor = 0;
    bool m_preeditCursorVisible = true;

    // What a screen reader is told of the edits and moves.
    view::AccessibleNotices m_notices;

    // The lines in view as they were last painted: from m_topLine down, their tops and
    // heights. An edit or a move of the caret repaints only the lines that it changed (a key
    // typed, one line); what moves the lines (scrolling, a resize, a new font or text) repaints
    // the whole view.
    struct PaintedLine {
        qsizetype line;
        qreal top;
        qreal height;
    };
    std::vector<PaintedLine> m_painted;
    // The caret and the anchor that the painted lines show, once they are painted again.
    qsizetype m_shownPosition = 0;
    qsizetype m_shownAnchor = 0;
    // The lines that edits changed since the last updateEditedLines(), in the numbering of the
    // text now: [m_editedFirst, m_editedLast], with m_editedBelow everything after them too
    // (lines came or went); m_editedFirst < 0 when none; m_editedRevision the buffer's revision
    // that they were counted up to.
    qsizetype m_editedFirst = -1;
    qsizetype m_editedLast = -1;
    bool m_editedBelow = false;
    quint64 m_editedRevision = 0;

    qsizetype m_lastPosition = 0;
    // The selection last told by selectionChanged().
    qsizetype m_lastAnchor = 0;
    qsizetype m_lastSelectionPosition = 0;
};

} // namespace orv::editor::window
