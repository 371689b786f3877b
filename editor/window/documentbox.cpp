#include "editor/window/documentbox.h"

#include "editor/editing/keymap.h"
#include "editor/view/documentaccessible.h"
#include "editor/view/linelayout.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QIcon>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace orv::editor::window {

using editing::EditSession;
using Mode = EditSession::Mode;
using Move = EditSession::Move;

namespace {

QString lineEndsAsLf(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// Text from another program (or from the clipboard, which carries line ends as LF) takes the
// document's own line end: each CR LF, lone CR, lone LF and Unicode line or paragraph separator
// becomes CR LF, so that the lines the user sees are lines of the saved file. Text moved inside
// the box does not come through here and keeps its line ends as they are.
QString lineEndsAsCrLf(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

editing::KeyPress keyPress(const QKeyEvent* event) {
    return {event->key(), event->modifiers(), event->text()};
}

// The platform's keys for each standard key are QKeySequence's.
editing::StandardKeyMatch standardKeyMatch(const QKeyEvent* event) {
    return [event](editing::StandardKey key) {
        return event->matches(QKeySequence::StandardKey(int(key)));
    };
}

#define ORV_SAME_STANDARD_KEY(name)                                                                \
    static_assert(int(editing::StandardKey::name) == int(QKeySequence::name))
ORV_SAME_STANDARD_KEY(Delete);
ORV_SAME_STANDARD_KEY(Cut);
ORV_SAME_STANDARD_KEY(Copy);
ORV_SAME_STANDARD_KEY(Paste);
ORV_SAME_STANDARD_KEY(Undo);
ORV_SAME_STANDARD_KEY(Redo);
ORV_SAME_STANDARD_KEY(SelectAll);
ORV_SAME_STANDARD_KEY(MoveToNextChar);
ORV_SAME_STANDARD_KEY(MoveToPreviousChar);
ORV_SAME_STANDARD_KEY(MoveToNextWord);
ORV_SAME_STANDARD_KEY(MoveToPreviousWord);
ORV_SAME_STANDARD_KEY(MoveToNextLine);
ORV_SAME_STANDARD_KEY(MoveToPreviousLine);
ORV_SAME_STANDARD_KEY(MoveToNextPage);
ORV_SAME_STANDARD_KEY(MoveToPreviousPage);
ORV_SAME_STANDARD_KEY(MoveToStartOfLine);
ORV_SAME_STANDARD_KEY(MoveToEndOfLine);
ORV_SAME_STANDARD_KEY(MoveToStartOfBlock);
ORV_SAME_STANDARD_KEY(MoveToEndOfBlock);
ORV_SAME_STANDARD_KEY(MoveToStartOfDocument);
ORV_SAME_STANDARD_KEY(MoveToEndOfDocument);
ORV_SAME_STANDARD_KEY(SelectNextChar);
ORV_SAME_STANDARD_KEY(SelectPreviousChar);
ORV_SAME_STANDARD_KEY(SelectNextWord);
ORV_SAME_STANDARD_KEY(SelectPreviousWord);
ORV_SAME_STANDARD_KEY(SelectNextLine);
ORV_SAME_STANDARD_KEY(SelectPreviousLine);
ORV_SAME_STANDARD_KEY(SelectNextPage);
ORV_SAME_STANDARD_KEY(SelectPreviousPage);
ORV_SAME_STANDARD_KEY(SelectStartOfLine);
ORV_SAME_STANDARD_KEY(SelectEndOfLine);
ORV_SAME_STANDARD_KEY(SelectStartOfBlock);
ORV_SAME_STANDARD_KEY(SelectEndOfBlock);
ORV_SAME_STANDARD_KEY(SelectStartOfDocument);
ORV_SAME_STANDARD_KEY(SelectEndOfDocument);
ORV_SAME_STANDARD_KEY(DeleteStartOfWord);
ORV_SAME_STANDARD_KEY(DeleteEndOfWord);
ORV_SAME_STANDARD_KEY(DeleteEndOfLine);
ORV_SAME_STANDARD_KEY(InsertParagraphSeparator);
ORV_SAME_STANDARD_KEY(InsertLineSeparator);
ORV_SAME_STANDARD_KEY(DeleteCompleteLine);
ORV_SAME_STANDARD_KEY(Backspace);
#undef ORV_SAME_STANDARD_KEY

} // namespace

DocumentBox::DocumentBox(QWidget* parent)
    : QAbstractScrollArea(parent),
      m_gestures(nullptr,
                 [this](qsizetype position) {
                     return cursorX(position) - horizontalScrollBar()->value();
                 }),
      m_notices(this, [this] {
          if (!m_session)
              return view::AccessibleNotices::Caret{0, 0};
          return view::AccessibleNotices::Caret{m_session->boxPosition(m_session->position()),
                                                m_session->boxPosition(m_session->anchor())};
      }) {
    m_clock.start();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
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

void DocumentBox::attach(std::unique_ptr<EditSession> session) {
    if (m_session)
        disconnect(m_session.get(), nullptr, this, nullptr);
    m_gestures.attach(nullptr);
    m_session = std::move(session);
    m_gestures.attach(m_session.get());
    connect(m_session.get(), &EditSession::textChanged, this, &DocumentBox::followTextChange);
    connect(m_session.get(), &EditSession::cursorChanged, this, &DocumentBox::followCursorChange);
    connect(m_session.get(), &EditSession::textAboutToBeRemoved, this,
            [this](qsizetype position, qsizetype count) {
                if (!QAccessible::isActive())
                    return;
                if (count > view::AccessibleNotices::kMaxChange)
                    m_notices.changedWhole();
                else
                    m_notices.removed(m_session->boxPosition(position),
                                      lineEndsAsLf(m_session->buffer().text(position, count)));
            });
    connect(m_session.get(), &EditSession::edited, this, [this] {
        adjustScrollBars();
        viewport()->update();
        m_notices.tell();
        emit textChanged();
    });
    m_layouts.reset(m_session->buffer());
    m_maxWidth = 0;
    m_x = -1;
    m_pageYValid = false;
    m_lastPosition = m_session->position();
    m_lastAnchor = m_session->anchor();
    m_lastSelectionPosition = m_session->position();
    m_notices.reset();
    adjustScrollBars();
    viewport()->update();
}

QString DocumentBox::text() const {
    return m_session->buffer().text();
}

void DocumentBox::setText(const QString& text, std::shared_ptr<const textfile::KeptBytes> kept) {
    m_aside = AsideState();
    m_preedit.clear();
    m_topLine = 0;
    // A new text keeps nothing of the old one's caret: neither the x that Up and Down keep nor
    // the place that the page keys keep.
    m_x = -1;
    m_pageYValid = false;
    m_session->setText(text, std::move(kept));
    m_maxWidth = 0;
    horizontalScrollBar()->setValue(0);
    adjustScrollBars();
    setTopLine(0);
}

void DocumentBox::replaceText(const QString& text) {
    m_aside = AsideState();
    commitPreedit();
    m_session->replaceText(text);
    ensureCursorVisible();
}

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
    emit textChanged();
}

void DocumentBox::restoreAside() {
    if (!m_aside.session)
        return;
    AsideState aside = std::move(m_aside);
    m_aside = AsideState();
    m_topLine = aside.topLine;
    attach(std::move(aside.session));
    horizontalScrollBar()->setValue(aside.horizontal);
    setTopLine(aside.topLine);
    emit textChanged();
}

void DocumentBox::followTextChange(qsizetype position, qsizetype, qsizetype added) {
    m_layouts.follow(m_session->buffer());
    if (added > 0 && QAccessible::isActive()) {
        if (added > view::AccessibleNotices::kMaxChange)
            m_notices.changedWhole();
        else
            m_notices.inserted(m_session->boxPosition(position),
                               lineEndsAsLf(m_session->buffer().text(position, added)));
    }
}

void DocumentBox::followCursorChange() {
    if (!m_keepX)
        m_x = -1;
    // The caret's y that the page keys keep is forgotten when the caret moves otherwise.
    if (!m_inPageMove && m_session->position() != m_lastPosition)
        m_pageYValid = false;
    restartBlinking();
    viewport()->update();
    if (m_session->position() != m_lastPosition) {
        m_lastPosition = m_session->position();
        m_notices.caretMoved();
        emit cursorPositionChanged();
    }
    emitSelectionIfChanged();
    if (!m_session->isEditing())
        m_notices.tell();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
}

void DocumentBox::emitSelectionIfChanged() {
    // As a text box tells it: when a selection starts, changes or ends.
    const bool had = m_lastAnchor != m_lastSelectionPosition;
    const bool changed =
        m_session->anchor() != m_lastAnchor || m_session->position() != m_lastSelectionPosition;
    m_lastAnchor = m_session->anchor();
    m_lastSelectionPosition = m_session->position();
    if (had != m_session->hasSelection() || (m_session->hasSelection() && changed))
        emit selectionChanged();
}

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
        preedit.column = m_session->position() - m_session->buffer().lineStart(line);
        preedit.text = m_preedit;
        for (const QInputMethodEvent::Attribute& a : m_preeditAttributes) {
            const QTextCharFormat format = qvariant_cast<QTextFormat>(a.value).toCharFormat();
            if (format.isValid())
                preedit.formats.append({a.start, a.length, format});
        }
    }
    auto layout = std::make_unique<view::LineLayout>(m_session->buffer().line(line), font(), option,
                                                     kMargin, std::move(preedit));
    const qreal width = layout->naturalWidth() + 2 * kMargin;
    if (width > m_maxWidth) {
        m_maxWidth = width;
        auto* self = const_cast<DocumentBox*>(this);
        if (!m_adjustingScrollBars)
            QMetaObject::invokeMethod(
                self, [self] { self->adjustScrollBars(); }, Qt::QueuedConnection);
    }
    return m_layouts.insert(line, std::move(layout));
}

qreal DocumentBox::blockHeight(qsizetype line) const {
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
    return layoutOf(line)->cursorToX(position - buffer.lineStart(line));
}

qsizetype DocumentBox::columnAtX(qsizetype line, qreal x) const {
    return layoutOf(line)->xToCursor(x);
}

void DocumentBox::adjustScrollBars() {
    if (m_adjustingScrollBars)
        return;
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
        vmax = qMax<qsizetype>(0, lines - 1);
        const int spacing = fontMetrics().lineSpacing();
        pageStep = spacing ? viewport()->height() / spacing : 0;
    }
    QScrollBar* vbar = verticalScrollBar();
    vbar->setRange(0, int(qMin<qsizetype>(vmax, INT_MAX)));
    vbar->setPageStep(pageStep);
    if (m_topLine > vmax)
        m_topLine = vmax;
    vbar->setValue(int(m_topLine));
    QScrollBar* hbar = horizontalScrollBar();
    hbar->setRange(0, qMax(0, int(m_maxWidth) - viewport()->width()));
    hbar->setPageStep(viewport()->width());
    hbar->setSingleStep(20);
    m_adjustingScrollBars = false;
}

void DocumentBox::setTopLine(qsizetype line) {
    line = std::clamp<qsizetype>(line, 0, verticalScrollBar()->maximum());
    if (line == m_topLine && verticalScrollBar()->value() == int(line))
        return;
    m_topLine = line;
    m_adjustingScrollBars = true;
    verticalScrollBar()->setValue(int(line));
    m_adjustingScrollBars = false;
    viewport()->update();
    if (hasFocus())
        QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void DocumentBox::scrollContentsBy(int, int) {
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
    const qreal visibleTop = -topOffset();
    const qreal visibleHeight = viewport()->height();
    const qreal visibleBottom = visibleTop + visibleHeight;
    const qreal top = lineTop(line) - topOffset();
    const qreal bottom = top + naturalHeight(line);
    if (bottom >= visibleBottom) {
        qreal h = naturalHeight(line);
        qsizetype block = line;
        qsizetype previous = line;
        while (h < visibleHeight && block > 0) {
            previous = block;
            --block;
            h += blockHeight(block);
        }
        const qreal offset = block == 0 ? -kMargin : 0;
        setTopLine(h - offset <= visibleHeight ? block : previous);
    } else if (top < visibleTop) {
        setTopLine(line);
    }
}

void DocumentBox::ensureCursorVisible() {
    const QRect visible = viewport()->rect();
    QRect rect = cursorRect();
    if (rect.top() < visible.top() || rect.bottom() > visible.bottom())
        ensureLineVisible(m_session->line());
    rect = cursorRect();
    if (rect.left() < visible.left() || rect.right() > visible.right()) {
        const int x = rect.center().x() + horizontalScrollBar()->value();
        if (x + 2 > m_maxWidth) {
            m_maxWidth = x + 2;
            adjustScrollBars();
        }
        horizontalScrollBar()->setValue(x - visible.width() / 2);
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
    if (y < 0)
        return start;
    if (naturalHeight(line) <= y)
        return start + buffer.line(line).size();
    return start + columnAtX(line, point.x() + horizontalScrollBar()->value());
}

void DocumentBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    adjustScrollBars();
}

void DocumentBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_layouts.clear();
        m_maxWidth = 0;
        adjustScrollBars();
        viewport()->update();
    }
}

bool DocumentBox::event(QEvent* event) {
    // What an event does is told to a screen reader once it is done.
    const view::HeldNotices held(m_notices);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        // The keys that the box handles itself are not taken by shortcuts of the same key.
        auto* key = static_cast<QKeyEvent*>(event);
        if (editing::claimsKey(keyPress(key), standardKeyMatch(key)))
            key->accept();
        return QAbstractScrollArea::event(event);
    }
    default:
        return QAbstractScrollArea::event(event);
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

void DocumentBox::restartBlinking() {
    m_caretOn = true;
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flash >= 2)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void DocumentBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretOn = !m_caretOn;
        viewport()->update(cursorRect().adjusted(-2, 0, 2, 0));
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        const QRect visible = viewport()->rect();
        const QPoint pos = viewport()->mapFromGlobal(QCursor::pos());
        if (m_dropPosition < 0 && (QGuiApplication::mouseButtons() & Qt::LeftButton)) {
            QMouseEvent move(QEvent::MouseMove, pos, viewport()->mapToGlobal(pos), Qt::LeftButton,
                             Qt::LeftButton, QGuiApplication::keyboardModifiers());
            mouseMoveEvent(&move);
        }
        const int deltaY =
            qMax(pos.y() - visible.top(), visible.bottom() - pos.y()) - visible.height();
        const int deltaX =
            qMax(pos.x() - visible.left(), visible.right() - pos.x()) - visible.width();
        int delta = qMax(deltaX, deltaY);
        if (delta >= 0) {
            delta = qMax(delta, 7);
            m_autoScrollTimer.start(4900 / (delta * delta), this);
            if (deltaY > 0)
                verticalScrollBar()->triggerAction(pos.y() < visible.center().y()
                                                       ? QAbstractSlider::SliderSingleStepSub
                                                       : QAbstractSlider::SliderSingleStepAdd);
            if (deltaX > 0)
                horizontalScrollBar()->triggerAction(pos.x() < visible.center().x()
                                                         ? QAbstractSlider::SliderSingleStepSub
                                                         : QAbstractSlider::SliderSingleStepAdd);
        } else {
            m_autoScrollTimer.stop();
        }
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// Painting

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

    qreal y = topOffset();
    for (qsizetype line = m_topLine; line < lines && y < viewport()->height(); ++line) {
        const qreal height = blockHeight(line);
        if (y + height < clip.top()) {
            y += height;
            continue;
        }
        if (y > clip.bottom())
            break;
        const view::LineLayout* layout = layoutOf(line);
        const qsizetype start = buffer.lineStart(line);
        const qsizetype length = buffer.line(line).size();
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
        if (buffer.lineOf(caret) == line && hasFocus() && m_caretOn &&
            (m_preedit.isEmpty() || m_preeditCursorVisible))
            layout->drawCursor(&painter, QPointF(dx, y), caret - start,
                               m_preedit.isEmpty() ? 0 : m_preeditCursor);
        y += height;
    }
}

// Keys

void DocumentBox::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode) {
    const Mode m = mode == QTextCursor::KeepAnchor ? Mode::KeepAnchor : Mode::MoveAnchor;
    switch (operation) {
    case QTextCursor::Start:
        m_session->move(Move::Start, m);
        break;
    case QTextCursor::End:
        m_session->move(Move::End, m);
        break;
    case QTextCursor::StartOfLine:
    case QTextCursor::StartOfBlock:
        m_session->move(Move::StartOfLine, m);
        break;
    case QTextCursor::EndOfLine:
    case QTextCursor::EndOfBlock:
        m_session->move(Move::EndOfLine, m);
        break;
    case QTextCursor::Left:
    case QTextCursor::PreviousCharacter:
        m_session->move(Move::PreviousCharacter, m);
        break;
    case QTextCursor::Right:
    case QTextCursor::NextCharacter:
        m_session->move(Move::NextCharacter, m);
        break;
    case QTextCursor::WordLeft:
    case QTextCursor::PreviousWord:
        m_session->move(Move::PreviousWord, m);
        break;
    case QTextCursor::WordRight:
    case QTextCursor::NextWord:
        m_session->move(Move::NextWord, m);
        break;
    case QTextCursor::Up:
    case QTextCursor::Down:
        moveVertically(operation == QTextCursor::Down, m);
        break;
    default:
        break;
    }
    ensureCursorVisible();
}

bool DocumentBox::moveVertically(bool down, Mode mode) {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = m_session->line();
    if (down ? line + 1 >= buffer.lineCount() : line == 0)
        return false;
    if (m_x < 0)
        m_x = cursorX(m_session->position());
    const qsizetype target = down ? line + 1 : line - 1;
    m_keepX = true;
    m_session->setPosition(buffer.lineStart(target) + columnAtX(target, m_x), mode);
    m_keepX = false;
    return true;
}

void DocumentBox::pageUpDown(bool down, Mode mode) {
    // As the stock box pages: the view moves by the lines that fit, then the caret moves line
    // by line (keeping its x) until it is as far from the top as it was.
    ensureCursorVisible();
    if (!m_pageYValid)
        m_pageY = cursorRect().top();
    qreal lastY = m_pageY;
    const qsizetype lines = m_session->buffer().lineCount();
    const qreal visibleHeight = viewport()->height();
    const qreal visibleTop = -topOffset();
    if (down) {
        const qreal visibleBottom = visibleTop + visibleHeight;
        qsizetype block = m_topLine;
        qreal h = 0;
        qreal height = blockHeight(block);
        bool atEnd = false;
        while (h + height <= visibleBottom) {
            if (block + 1 >= lines) {
                atEnd = true;
                lastY = visibleBottom;
                break;
            }
            h += height;
            ++block;
            height = blockHeight(block);
        }
        if (!atEnd)
            setTopLine(block);
    } else {
        const qreal previousTop = visibleTop - visibleHeight;
        qsizetype block = m_topLine;
        qreal h = 0;
        while (h >= previousTop) {
            if (block == 0) {
                if (m_topLine == 0)
                    lastY = 0;
                break;
            }
            --block;
            h -= blockHeight(block);
        }
        if (previousTop - h > 0 && block + 1 < lines && block + 1 != m_topLine)
            ++block;
        setTopLine(block);
    }
    lastY -= topOffset();
    m_inPageMove = true;
    while (moveVertically(down, mode)) {
        const qreal top = cursorRect().top() - topOffset();
        if (down ? !(top < lastY) : !(top > lastY))
            break;
    }
    m_inPageMove = false;
    ensureCursorVisible();
    m_pageYValid = true;
}

void DocumentBox::keyPressEvent(QKeyEvent* e) {
    using editing::Command;
    const editing::KeyPress press = keyPress(e);
    const editing::KeyBinding* binding = editing::findKey(press, standardKeyMatch(e));
    if (!binding) {
        e->ignore();
        return;
    }
    e->accept();
    if (binding->commitsPreedit)
        commitPreedit();
    const Command rest = editing::runKeyCommand(*m_session, binding->command, press.text);
    switch (rest) {
    case Command::None:
        // A move or an edit forgets the x that Up and Down keep, even one that changed nothing.
        m_x = -1;
        break;
    case Command::MoveLineUp:
    case Command::MoveLineDown:
        moveVertically(rest == Command::MoveLineDown, Mode::MoveAnchor);
        ensureCursorVisible();
        break;
    case Command::SelectLineUp:
    case Command::SelectLineDown:
        moveVertically(rest == Command::SelectLineDown, Mode::KeepAnchor);
        ensureCursorVisible();
        break;
    case Command::PageUp:
    case Command::PageDown:
        pageUpDown(rest == Command::PageDown, Mode::MoveAnchor);
        return;
    case Command::SelectPageUp:
    case Command::SelectPageDown:
        pageUpDown(rest == Command::SelectPageDown, Mode::KeepAnchor);
        return;
    case Command::SelectAll:
        selectAll();
        setClipboardSelection();
        return;
    case Command::Copy:
        copy();
        return;
    case Command::Cut:
        cut();
        break;
    case Command::Paste:
        pasteFrom(QClipboard::Clipboard);
        break;
    case Command::PasteSelection:
        pasteFrom(QGuiApplication::clipboard()->supportsSelection() ? QClipboard::Selection
                                                                    : QClipboard::Clipboard);
        break;
    case Command::Undo:
        undo();
        break;
    case Command::Redo:
        redo();
        break;
    default:
        break;
    }
    afterKey();
}

void DocumentBox::afterKey() {
    setClipboardSelection();
    restartBlinking();
    ensureCursorVisible();
}

// Undo and the clipboard

void DocumentBox::undo() {
    if (m_session->canUndo())
        m_x = -1;
    commitPreedit();
    m_session->undo();
    ensureCursorVisible();
}

void DocumentBox::redo() {
    if (m_session->canRedo())
        m_x = -1;
    commitPreedit();
    m_session->redo();
    ensureCursorVisible();
}

void DocumentBox::selectAll() {
    // As in the stock box, selecting everything is no move of the caret for the page keys, and
    // a screen reader is told of the selection, not of a caret move.
    const view::HeldNotices held(m_notices);
    const bool pageYValid = m_pageYValid;
    m_session->setSelection(0, m_session->buffer().length());
    m_pageYValid = pageYValid;
    m_notices.caretMoved(false);
}

QMimeData* DocumentBox::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(lineEndsAsLf(m_session->selectedText()));
    return data;
}

void DocumentBox::copy() {
    if (!m_session->hasSelection())
        return;
    QGuiApplication::clipboard()->setMimeData(createMimeDataFromSelection());
}

void DocumentBox::cut() {
    if (!m_session->hasSelection())
        return;
    copy();
    m_session->removeSelectedText();
    ensureCursorVisible();
}

void DocumentBox::paste() {
    pasteFrom(QClipboard::Clipboard);
}

void DocumentBox::pasteFrom(QClipboard::Mode mode) {
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode))
        insertFromMimeData(data);
}

void DocumentBox::insertFromMimeData(const QMimeData* source) {
    // URLs come as their text, as the stock box takes them; data with no text does nothing.
    if (!source || !(source->hasText() || source->hasUrls()))
        return;
    const QString text = lineEndsAsCrLf(source->text());
    m_session->insertText(text, true);
    ensureCursorVisible();
}

void DocumentBox::setClipboardSelection() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!m_session->hasSelection() || !clipboard->supportsSelection())
        return;
    clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
}

QMenu* DocumentBox::createStandardContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto tr = [](const char* text) {
        return QCoreApplication::translate("QWidgetTextControl", text);
    };
    const auto accel = [](QKeySequence::StandardKey key) {
        if (QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
            return QString();
        const QKeySequence sequence(key);
        return sequence.isEmpty() ? QString() : u'\t' + sequence.toString(QKeySequence::NativeText);
    };
    const bool selection = m_session->hasSelection();
    QAction* a = menu->addAction(tr("&Undo") + accel(QKeySequence::Undo), this, &DocumentBox::undo);
    a->setEnabled(m_session->canUndo());
    a->setObjectName(QStringLiteral("edit-undo"));
    a = menu->addAction(tr("&Redo") + accel(QKeySequence::Redo), this, &DocumentBox::redo);
    a->setEnabled(m_session->canRedo());
    a->setObjectName(QStringLiteral("edit-redo"));
    menu->addSeparator();
    a = menu->addAction(tr("Cu&t") + accel(QKeySequence::Cut), this, &DocumentBox::cut);
    a->setEnabled(selection);
    a->setObjectName(QStringLiteral("edit-cut"));
    a = menu->addAction(tr("&Copy") + accel(QKeySequence::Copy), this, &DocumentBox::copy);
    a->setEnabled(selection);
    a->setObjectName(QStringLiteral("edit-copy"));
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    a = menu->addAction(tr("&Paste") + accel(QKeySequence::Paste), this, &DocumentBox::paste);
    a->setEnabled(clip && clip->hasText());
    a->setObjectName(QStringLiteral("edit-paste"));
    a = menu->addAction(tr("Delete"), this, [this] { m_session->removeSelectedText(); });
    a->setEnabled(selection);
    a->setObjectName(QStringLiteral("edit-delete"));
    menu->addSeparator();
    a = menu->addAction(tr("Select All") + accel(QKeySequence::SelectAll), this,
                        &DocumentBox::selectAll);
    a->setEnabled(!m_session->buffer().isEmpty());
    a->setObjectName(QStringLiteral("select-all"));
    for (QAction* action : menu->actions()) {
        const QIcon icon = QIcon::fromTheme(action->objectName());
        if (!action->isSeparator() && !icon.isNull())
            action->setIcon(icon);
    }
    return menu;
}

void DocumentBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// The mouse

editing::Gestures::Point DocumentBox::gesturePoint(QPointF point) const {
    m_gestures.setSettings({QApplication::doubleClickInterval(), QApplication::startDragDistance(),
                            QGuiApplication::clipboard()->supportsSelection()});
    return {positionAt(point), point, contentPoint(point), m_clock.elapsed()};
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
    if (result.startDrag)
        startDrag();
}

void DocumentBox::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        m_gestures.otherPress();
        e->ignore();
        return;
    }
    commitPreedit();
    follow(m_gestures.press(gesturePoint(e->position()), e->modifiers() == Qt::ShiftModifier));
}

void DocumentBox::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton))
        return;
    const editing::Gestures::Result result = m_gestures.move(gesturePoint(e->position()));
    follow(result);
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
}

void DocumentBox::startDrag() {
    // The drag's own loop takes the release.
    m_gestures.dragStarted();
    auto* drag = new QDrag(this);
    drag->setMimeData(createMimeDataFromSelection());
    const qsizetype start = m_session->selectionStart();
    const qsizetype end = m_session->selectionEnd();
    const QString text = m_session->selectedText();
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    // A move to another program takes the text away from here.
    if (action == Qt::MoveAction && !isOwnDrag(drag->target()) &&
        m_session->selectionStart() == start && m_session->selectionEnd() == end &&
        m_session->selectedText() == text)
        m_session->removeSelectedText();
}

bool DocumentBox::isOwnDrag(const QObject* object) const {
    return object && (object == this || object == viewport());
}

void DocumentBox::dragEnterEvent(QDragEnterEvent* event) {
    if (!event->mimeData() || !(event->mimeData()->hasText() || event->mimeData()->hasUrls())) {
        event->ignore();
        return;
    }
    m_dropPosition = positionAt(event->position());
    event->acceptProposedAction();
    viewport()->update();
}

void DocumentBox::dragMoveEvent(QDragMoveEvent* event) {
    if (!event->mimeData() || !(event->mimeData()->hasText() || event->mimeData()->hasUrls())) {
        event->ignore();
        return;
    }
    m_dropPosition = positionAt(event->position());
    // Text dragged from the box onto its own selection goes nowhere.
    if (isOwnDrag(event->source()) && m_session->hasSelection() &&
        m_dropPosition > m_session->selectionStart() && m_dropPosition < m_session->selectionEnd())
        event->ignore();
    else
        event->acceptProposedAction();
    viewport()->update();
}

void DocumentBox::dragLeaveEvent(QDragLeaveEvent*) {
    m_dropPosition = -1;
    viewport()->update();
}

void DocumentBox::dropEvent(QDropEvent* event) {
    m_dropPosition = -1;
    const QMimeData* data = event->mimeData();
    if (!data || !(data->hasText() || data->hasUrls())) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position());
    if (isOwnDrag(event->source()) && m_session->hasSelection()) {
        const bool copy = event->dropAction() == Qt::CopyAction;
        if (!copy && position >= m_session->selectionStart() &&
            position <= m_session->selectionEnd()) {
            event->ignore();
            return;
        }
        // Inside the box the text moves as it is, its line ends kept.
        m_session->moveSelection(position, copy);
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    } else {
        m_session->setPosition(position);
        insertFromMimeData(data);
        event->acceptProposedAction();
    }
    setFocus();
    ensureCursorVisible();
}

// Input methods

void DocumentBox::commitPreedit() {
    if (m_preedit.isEmpty())
        return;
    QGuiApplication::inputMethod()->commit();
    if (!m_preedit.isEmpty()) {
        m_preedit.clear();
        m_preeditAttributes.clear();
        m_layouts.clear();
        viewport()->update();
    }
}

void DocumentBox::inputMethodEvent(QInputMethodEvent* event) {
    const bool wasPreediting = !m_preedit.isEmpty();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        if (event->replacementLength() > 0 && !m_session->hasSelection()) {
            const qsizetype from = m_session->position() + event->replacementStart();
            m_session->setSelection(from, from + event->replacementLength());
        }
        m_session->insertText(event->commitString());
    }
    m_preedit = event->preeditString();
    m_preeditAttributes.clear();
    m_layouts.clear();
    m_preeditCursor = int(m_preedit.size());
    m_preeditCursorVisible = true;
    for (const QInputMethodEvent::Attribute& a : event->attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = a.start;
            m_preeditCursorVisible = a.length != 0;
        } else if (a.type == QInputMethodEvent::TextFormat) {
            m_preeditAttributes << a;
        } else if (a.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            const qsizetype start = m_session->buffer().lineStart(m_session->line());
            m_session->setSelection(start + a.start, start + a.start + a.length);
        }
    }
    if (!m_preedit.isEmpty() && m_session->hasSelection() && !wasPreediting)
        m_session->removeSelectedText();
    ensureCursorVisible();
    viewport()->update();
    event->accept();
}

QVariant DocumentBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    const document::LineBuffer& buffer = m_session->buffer();
    const qsizetype line = m_session->line();
    const qsizetype start = buffer.lineStart(line);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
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
        return int(qBound<qsizetype>(0, anchor - start, buffer.line(line).size()));
    }
    case Qt::ImSurroundingText:
        return buffer.line(line).toString();
    case Qt::ImCurrentSelection:
        return m_session->selectedText();
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImTextBeforeCursor:
        return buffer.line(line).left(m_session->position() - start).toString();
    case Qt::ImTextAfterCursor:
        return buffer.line(line).mid(m_session->position() - start).toString();
    case Qt::ImAbsolutePosition:
        return qlonglong(m_session->position());
    case Qt::ImReadOnly:
        return false;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

} // namespace orv::editor::window
