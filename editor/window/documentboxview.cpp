/*
 * Lays out document lines on demand and uses the cached layouts to paint, to turn points into text
 * positions and back, and to scroll. Vertical scrolling goes by whole lines: m_topLine is both the
 * line at the top of the viewport and the vertical bar's value, and the y of other lines is summed
 * from block heights starting there. New layouts also raise m_maxWidth, from which the horizontal
 * range comes. paintEvent() records in m_painted which line it put where, and updateLines()
 * compares that record with the present heights to repaint no more than it must.
 */
#include "editor/window/documentbox.h"

#include "editor/editing/scrolling.h"
#include "editor/view/linelayout.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextLayout>

#include <algorithm>

// The document box's view: lines laid out through the layout cache, their places, scrolling and
// painting.
namespace orv::editor::window {

// Layout

view::LineLayout* DocumentBox::layoutOf(qsizetype line) const {
    // In step with every edit, even one whose notice has not come yet.
    m_layouts.follow(m_session->buffer());
    if (view::LineLayout* layout = m_layouts.find(line))
        return layout;
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(kTabStopDistance);
    // The input method's preedit is shown inline at the caret, with its formats.
    view::LineLayout::Preedit preedit;
    if (!m_preedit.isEmpty() && line == m_session->line()) {
        // Columns count from the line's start: a caret at 25 in a line that starts at 20 gives
        // column 5.
        preedit.column = m_session->position() - m_session->buffer().lineStart(line);
        preedit.text = m_preedit;
        for (const QInputMethodEvent::Attribute& a : m_preeditAttributes) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                preedit.formats.append({a.start, a.length, format});
        }
    }
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype length = buffer.lineLength(line);
    // A line up to kLongLine characters is handed over as text; a longer one only as its length
    // and a reader on the buffer, so its text is not fetched whole here.
    auto layout =
        length <= view::LineLayout::kLongLine
            ? std::make_unique<view::LineLayout>(buffer.line(line), font(), option, kMargin,
                                                 std::move(preedit))
            : std::make_unique<view::LineLayout>(length, view::lineReader(buffer, line), font(),
                                                 option, kMargin, std::move(preedit));
    // The margin counts on both sides. m_maxWidth only grows here, so a shorter line laid out
    // later does not pull the range in.
    const qreal width = layout->naturalWidth() + 2 * kMargin;
    if (width > m_maxWidth) {
        m_maxWidth = width;
        auto* self = const_cast<DocumentBox*>(this);
        // Queued, because this can run in the middle of painting or measuring, where moving the
        // scroll bars would call back into the box. While adjustScrollBars() itself is running
        // nothing is queued: it reads m_maxWidth after its own measuring.
        if (!m_adjustingScrollBars)
            QMetaObject::invokeMethod(
                self, [self] { self->adjustScrollBars(Wider::Soon); }, Qt::QueuedConnection);
    }
    return m_layouts.insert(line, std::move(layout));
}

qreal DocumentBox::blockHeight(qsizetype line) const {
    // The last line carries the bottom margin, as topOffset() gives the first one the top margin.
    // A line's block height can therefore change without an edit to its text, when lines after it
    // are added or removed.
    qreal height = layoutOf(line)->height();
    if (line + 1 == m_session->buffer().lineCount())
        height += kMargin;
    return height;
}

qreal DocumentBox::naturalHeight(qsizetype line) const {
    return layoutOf(line)->naturalHeight();
}

qreal DocumentBox::topOffset() const {
    return m_topLine == 0 ? kMargin : 0;
}

qreal DocumentBox::lineTop(qsizetype line) const {
    // Lines more than a few screens away are given the height of the top line.
    const qsizetype reach = qMax<qsizetype>(4, 4 * viewport()->height() / 8);
    qreal y = 0;
    if (line >= m_topLine) {
        const qsizetype last = qMin(line, m_topLine + reach);
        for (qsizetype l = m_topLine; l < last; ++l)
            y += blockHeight(l);
        y += qreal(line - last) * blockHeight(m_topLine);
    } else {
        const qsizetype first = qMax(line, m_topLine - reach);
        for (qsizetype l = first; l < m_topLine; ++l)
            y -= blockHeight(l);
        y -= qreal(first - line) * blockHeight(m_topLine);
    }
    return y + topOffset();
}

QPointF DocumentBox::contentPoint(QPointF point) const {
    return {point.x() + horizontalScrollBar()->value(), point.y() - lineTop(0)};
}

qreal DocumentBox::cursorX(qsizetype position) const {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = buffer.lineOf(position);
    // An x within the line's layout, with no horizontal scrolling taken off; columnAtX() expects
    // the same kind of x.
    return layoutOf(line)->cursorToX(position - buffer.lineStart(line));
}

qsizetype DocumentBox::columnAtX(qsizetype line, qreal x) const {
    return layoutOf(line)->xToCursor(x);
}

void DocumentBox::adjustScrollBars(Wider wider) {
    if (m_adjustingScrollBars)
        return;
    // While this is set, scrollContentsBy() does not take the bar's value over into m_topLine, and
    // layoutOf() queues no further adjustment. It also stops this function from entering itself.
    m_adjustingScrollBars = true;
    const qsizetype lines = m_session->buffer().lineCount();
    qsizetype vmax;
    int pageStep;
    if (isVisible()) {
        // Whole lines that fit above the bottom, counted from the last.
        const qreal visible = viewport()->height() - kMargin - 1;
        qreal y = 0;
        qsizetype fromBottom = 0;
        for (qsizetype line = lines - 1; line >= 0; --line) {
            y += blockHeight(line);
            if (y > visible)
                break;
            ++fromBottom;
        }
        vmax = qMax<qsizetype>(0, lines - fromBottom);
        pageStep = int(fromBottom);
    } else {
        // While hidden nothing is laid out: any line may be the top one, and the page step is
        // estimated from the font, 0 if its spacing is 0.
        vmax = qMax<qsizetype>(0, lines - 1);
        const int spacing = fontMetrics().lineSpacing();
        pageStep = spacing ? viewport()->height() / spacing : 0;
    }
    // A scroll bar repaints itself whenever a step is set, even to what it was: only what
    // changed is set, so that a typed key does not repaint the scroll bars.
    const auto setSteps = [](QScrollBar* bar, int single, int page) {
        if (bar->singleStep() != single)
            bar->setSingleStep(single);
        if (bar->pageStep() != page)
            bar->setPageStep(page);
    };
    // Both bars are always shown: a range that grows asks nothing of the scroll area (the
    // value stays), whose answer to its notice would lay out and repaint the whole box.
    const auto setMaximum = [](QScrollBar* bar, int maximum) {
        if (maximum == bar->maximum())
            return;
        // A blocker given null blocks nothing. A shrinking range keeps its signals, because the
        // bar may have to cut its value down and the scroll area must hear of it.
        const QSignalBlocker quiet(maximum > bar->maximum() ? bar : nullptr);
        bar->setRange(0, maximum);
    };
    QScrollBar* vbar = verticalScrollBar();
    setMaximum(vbar, int(qMin<qsizetype>(vmax, INT_MAX)));
    setSteps(vbar, vbar->singleStep(), pageStep);
    // After lines are removed the old top line can lie beyond the new maximum; it is pulled back
    // before the bar is set from it.
    if (m_topLine > vmax)
        m_topLine = vmax;
    vbar->setValue(int(m_topLine));
    // A long line's layout follows the edits of its characters: the caret's line may have
    // grown wider since it was laid out.
    m_layouts.follow(m_session->buffer());
    // find() lays nothing out. A line missing from the cache reports its width when layoutOf()
    // next builds it.
    if (const view::LineLayout* layout = m_layouts.find(m_session->line());
        layout && layout->isLong())
        m_maxWidth = qMax(m_maxWidth, layout->naturalWidth() + 2 * kMargin);
    QScrollBar* hbar = horizontalScrollBar();
    const int hmax = qMax(0, int(m_maxWidth) - viewport()->width());
    // Only growth asked for with Wider::Soon waits. A running timer is not restarted, so a series
    // of ever wider lines sets the range once per period instead of once per line. In the other
    // cases the range is set at once and a pending wait is dropped.
    if (wider == Wider::Soon && hmax > hbar->maximum()) {
        if (!m_widerRangeTimer.isActive())
            m_widerRangeTimer.start(kWiderRangeMs, this);
    } else {
        m_widerRangeTimer.stop();
        setMaximum(hbar, hmax);
    }
    setSteps(hbar, 20, viewport()->width());
    m_adjustingScrollBars = false;
}

void DocumentBox::setTopLine(qsizetype line) {
    // Limited by the bar's present maximum, so after an edit the range has to be adjusted before a
    // new last line can be reached.
    line = std::clamp<qsizetype>(line, 0, verticalScrollBar()->maximum());
    if (line == m_topLine && verticalScrollBar()->value() == int(line))
        return;
    m_topLine = line;
    // m_topLine is already right; the flag keeps scrollContentsBy() from reading it back from the
    // bar.
    m_adjustingScrollBars = true;
    verticalScrollBar()->setValue(int(line));
    m_adjustingScrollBars = false;
    viewport()->update();
    // The caret moved on the screen although its text position did not, so the input method has to
    // ask for its rectangle again.
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void DocumentBox::scrollContentsBy(int, int) {
    // Here the user moved the bar, and its value becomes the top line. When the box sets the bar
    // itself, m_topLine leads and the bar follows.
    if (!m_adjustingScrollBars)
        m_topLine = verticalScrollBar()->value();
    viewport()->update();
}

QRect DocumentBox::cursorRect() const {
    const qsizetype position = m_session->position();
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = buffer.lineOf(position);
    // The line's top first: finding it lays out other lines, which may evict this line's layout.
    const qreal top = lineTop(line);
    const view::LineLayout* layout = layoutOf(line);
    // During a composition the caret stands m_preeditCursor characters into the preedit, not at
    // its start.
    const qreal x = layout->cursorToX(position - buffer.lineStart(line),
                                      m_preedit.isEmpty() ? 0 : m_preeditCursor);
    const QRectF rect(x - horizontalScrollBar()->value(), top, 1, layout->height());
    return rect.toRect();
}

QRectF DocumentBox::placeOf(qsizetype position) const {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = buffer.lineOf(position);
    const view::LineLayout* layout = layoutOf(line);
    const qreal x = layout->cursorToX(position - buffer.lineStart(line));
    return QRectF(x - horizontalScrollBar()->value(), lineTop(line), 0, layout->height());
}

int DocumentBox::firstVisibleLine() const {
    return int(m_topLine);
}

void DocumentBox::ensureLineVisible(qsizetype line) {
    // The heights go in as functions, so only the lines the rule asks about are laid out. No
    // answer means the top line stays.
    const std::optional<qsizetype> top =
        editing::topLineToShow({line, lineTop(line), topOffset(), qreal(viewport()->height()),
                                kMargin, [this](qsizetype l) { return naturalHeight(l); },
                                [this](qsizetype l) { return blockHeight(l); }});
    if (top)
        setTopLine(*top);
}

void DocumentBox::ensureCursorVisible() {
    const QRect visible = viewport()->rect();
    if (editing::caretLeavesVertically(cursorRect(), visible))
        ensureLineVisible(m_session->line());
    // cursorRect() is asked anew, since the step above may have scrolled the box.
    if (const auto show =
            editing::horizontalShow(cursorRect(), visible, horizontalScrollBar()->value())) {
        // The range the caret needs, set now (a wider one may be waiting).
        m_maxWidth = qMax<qreal>(m_maxWidth, show->neededWidth);
        adjustScrollBars();
        // After the range, because a scroll bar cuts a value down to its maximum.
        horizontalScrollBar()->setValue(show->value);
    }
}

qsizetype DocumentBox::positionAt(QPointF point) const {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype lines = buffer.lineCount();
    qsizetype line = m_topLine;
    qreal top = topOffset();
    qreal height = blockHeight(line);
    while (line + 1 < lines && top + height <= point.y()) {
        top += height;
        ++line;
        height = blockHeight(line);
    }
    while (line > 0 && top > point.y()) {
        --line;
        height = blockHeight(line);
        top -= height;
    }
    const qreal y = point.y() - top;
    const qsizetype start = buffer.lineStart(line);
    // Only above the first line, in the top margin or higher, is y still negative here.
    if (y < 0)
        return start;
    // Below the line's own text, as in the bottom margin, the position is the line's end whatever
    // the x.
    if (naturalHeight(line) <= y)
        return start + buffer.lineLength(line);
    return start + columnAtX(line, point.x() + horizontalScrollBar()->value());
}

// Painting

void DocumentBox::updateLines(qsizetype first, qsizetype last, bool below) {
    const int width = viewport()->width();
    const int height = viewport()->height();
    // Without a record of the last painting there is nothing to compare with.
    if (m_painted.empty()) {
        viewport()->update();
        return;
    }
    auto from = [&](qreal top) {
        const int y = qMax(0, int(std::floor(top)));
        viewport()->update(QRect(0, y, width, height - y));
    };
    for (auto at = std::lower_bound(
             m_painted.begin(), m_painted.end(), first,
             [](const PaintedLine&painted, qsizetype line) { return painted.line < line; });
         at != m_painted.end() && (below || at->line <= last); ++at) {
        if (below || blockHeight(at->line) != at->height) {
            // Everything under it moved or changed: what was painted there is no guide to
            // the lines now, until they are painted again.
            from(at->top);
            m_painted.erase(at, m_painted.end());
            return;
        }
        viewport()->update(QRectF(0, at->top, width, at->height).toAlignedRect());
    }
}

void DocumentBox::updateCaretAndSelection() {
    const document::LineBuffer& buffer = m_session->buffer();
    // The remembered ends can lie beyond a text that has become shorter since, so they are brought
    // into range before the lookup.
    const auto lineOf = [&buffer](qsizetype position) {
        return buffer.lineOf(std::clamp<qsizetype>(position, 0, buffer.length()));
    };
    const qsizetype wasPosition = std::exchange(m_shownPosition, m_session->position());
    const qsizetype wasAnchor = std::exchange(m_shownAnchor, m_session->anchor());
    if (wasPosition == m_shownPosition && wasAnchor == m_shownAnchor) {
        // The caret shown again where it is (the blinking restarts).
        const qsizetype line = lineOf(m_shownPosition);
        updateLines(line, line, false);
        return;
    }
    const qsizetype lines[] = {lineOf(wasPosition), lineOf(wasAnchor), lineOf(m_shownPosition),
                               lineOf(m_shownAnchor)};
    if (wasPosition != wasAnchor || m_shownPosition != m_shownAnchor) {
        // The highlight changes somewhere between the ends it had and has.
        const auto [low, high] = std::minmax_element(std::begin(lines), std::end(lines));
        updateLines(*low, *high, false);
    } else {
        // Without a selection only the line the caret left and the line it entered change.
        updateLines(lines[0], lines[0], false);
        updateLines(lines[2], lines[2], false);
    }
}

void DocumentBox::updateEditedLines() {
    // A negative first line means no edit waits to be shown; it is set back below, so a second
    // call does nothing.
    if (m_editedFirst < 0)
        return;
    updateLines(m_editedFirst, m_editedLast, m_editedBelow);
    m_editedFirst = -1;
}

void DocumentBox::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QRect clip = event->rect();
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype lines = buffer.lineCount();
    const qreal dx = -horizontalScrollBar()->value();
    const qsizetype selectionStart = m_session->selectionStart();
    const qsizetype selectionEnd = m_session->selectionEnd();
    const qsizetype caret = m_session->position();
    const QPalette& palette = this->palette();
    QTextCharFormat selected;
    selected.setBackground(palette.brush(QPalette::Highlight));
    selected.setForeground(palette.brush(QPalette::HighlightedText));
    painter.setPen(palette.color(QPalette::Text));

    m_painted.clear();
    qreal y = topOffset();
    for (qsizetype line = m_topLine; line < lines && y < viewport()->height(); ++line) {
        const qreal height = blockHeight(line);
        // Recorded before the clip test, so that m_painted covers the whole viewport even when
        // only a strip is repainted; updateLines() relies on that.
        m_painted.push_back({line, y, height});
        if (y + height < clip.top() || y > clip.bottom()) {
            y += height;
            continue;
        }
        const view::LineLayout* layout = layoutOf(line);
        const qsizetype start = buffer.lineStart(line);
        const qsizetype length = buffer.lineLength(line);
        // The selection's ends are passed relative to the line and not cut to it: for a line at 20
        // to 30, a selection from 5 to 40 gives -15 and 20.
        layout->draw(&painter, QPointF(dx, y), selectionStart - start, selectionEnd - start,
                     selected, clip);
        // A selected line end is shown as a selected space after the line.
        if (selectionStart <= start + length && selectionEnd > start + length &&
            buffer.lineEnd(line) != document::LineEnd::None) {
            const qreal x = layout->cursorToX(length) + dx;
            const qreal w = QFontMetricsF(font()).horizontalAdvance(u' ');
            painter.fillRect(QRectF(x, y, w, layout->height()), palette.brush(QPalette::Highlight));
        }
        // Where a drag would drop its text.
        if (m_dropPosition >= start && m_dropPosition <= start + length)
            layout->drawCursor(&painter, QPointF(dx, y), m_dropPosition - start);
        // During a composition the input method may hide the caret, even in the phase when
        // blinking would show it.
        if (buffer.lineOf(caret) == line && hasFocus() && m_caretOn &&
            (m_preedit.isEmpty() || m_preeditCursorVisible))
            layout->drawCursor(&painter, QPointF(dx, y), caret - start,
                               m_preedit.isEmpty() ? 0 : m_preeditCursor);
        y += height;
    }
}

} // namespace orv::editor::window
