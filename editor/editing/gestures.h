#pragma once

#include "editor/editing/editsession.h"

#include <QPointF>

#include <functional>

namespace orv::editor::editing {

// What the left mouse button does to the caret and the selection, as in a plain text box,
// without the window: a click puts the caret, a double click selects a word, a press soon
// after it near its place selects the line (a triple click), Shift+click and a drag extend the
// selection (by the word or the line that a double or triple click chose, kept as the text
// changes), and a press on the selection may start moving it by drag and drop.
//
// The view hands in each event as positions in the buffer (what it hit) and points, and tells
// when the double-click interval after a double click has passed (its timer, which fires only
// while the event loop runs, as the stock box's does); it does what the result asks of it.
class Gestures {
public:
    struct Settings {
        // A press on the selection that moves farther than this starts a drag, and a press
        // after a double click nearer than this to it (within the interval) is a triple click.
        int startDragDistance = 10;
        // The window system has a selection that the middle button pastes.
        bool selectionClipboard = false;
    };

    // One event of the left button: where it hit.
    struct Point {
        // The position in the buffer under the pointer.
        qsizetype position = 0;
        // The pointer in the viewport, and in the coordinates of the whole text (from its top
        // left corner), in which a press is compared with the double click before it, so that
        // a press on another line after a scroll is no triple click.
        QPointF viewport;
        QPointF content;
    };

    // What the view is to do after an event.
    struct Result {
        // The x that Up and Down keep goes: the event set the caret.
        bool forgetX = false;
        // The place that the page keys keep goes.
        bool forgetPageY = false;
        bool showCaret = false;
        // The selection goes to the window system's selection.
        bool setSelectionClipboard = false;
        // The selected text is to be dragged (the drag's own loop takes the release).
        bool startDrag = false;
        // The window system's selection is pasted at the caret.
        bool pasteSelection = false;
        // A move that selects: the view scrolls while the pointer is outside it.
        bool autoScroll = false;
    };

    // The x in the viewport of the caret placed at a position, from the view's layout.
    using CaretX = std::function<qreal(qsizetype position)>;

    Gestures(EditSession* session, CaretX caretX);
    Gestures(const Gestures&) = delete;
    Gestures& operator=(const Gestures&) = delete;
    ~Gestures();

    void setSettings(Settings settings) { m_settings = settings; }
    // Follows another session (the box's text set aside or brought back): the kept word and
    // line start afresh.
    void attach(EditSession* session);

    Result press(const Point& point, bool shift);
    // Another button went down: a press on the selection no longer starts a drag.
    void otherPress() { m_mightStartDrag = false; }
    Result doubleClick(const Point& point);
    // A move with the left button held.
    Result move(const Point& point);
    Result release(const Point& point, Qt::MouseButton button);
    // The double-click interval after the last double click has passed: a press is no triple
    // click any more.
    void doubleClickIntervalEnded() { m_tripleClickOpen = false; }
    // A drag that the view started has ended (its own loop took the release).
    void dragStarted();

    const EditSession::Tracked& word() const { return m_word; }
    const EditSession::Tracked& line() const { return m_line; }

private:
    void setCaret(qsizetype position, bool keepAnchor, Result& result);
    void selectWordAt(qsizetype position);
    void extendWordwise(qsizetype position, qreal x, Result& result);
    void extendLinewise(qsizetype position, Result& result);
    void extend(const Point& point, Result& result);

    EditSession* m_session;
    CaretX m_caretX;
    Settings m_settings;

    bool m_pressed = false;
    bool m_mightStartDrag = false;
    QPointF m_pressPoint;
    // The word of the last double click and the line of the last triple click, which a drag
    // or a Shift+click extends by words or lines.
    EditSession::Tracked m_word;
    EditSession::Tracked m_line;
    // Where the last double click was, while a press may still make it a triple.
    bool m_tripleClickOpen = false;
    QPointF m_doubleClickPoint;
};

} // namespace orv::editor::editing
