#include "editor/view/documentaccessible.h"

#include "editor/editing/textunits.h"
#include "editor/window/documentbox.h"

#include <QAccessibleWidget>
#include <QScrollBar>

#include <algorithm>

namespace orv::editor::view {

namespace {

// The most characters one answer hands over. The accessibility bus (D-Bus) carries a message of
// at most 128 MiB and a character takes at most 3 bytes of UTF-8 there; a longer answer cuts
// the program off the bus for the rest of its run, so a screen reader is given the first part.
constexpr qsizetype kMaxAnswer = qsizetype(32) << 20;

editing::TextUnit unitOf(QAccessible::TextBoundaryType type) {
    switch (type) {
    case QAccessible::CharBoundary:
        return editing::TextUnit::Character;
    case QAccessible::WordBoundary:
        return editing::TextUnit::Word;
    case QAccessible::SentenceBoundary:
        return editing::TextUnit::Sentence;
    case QAccessible::ParagraphBoundary:
        return editing::TextUnit::Paragraph;
    case QAccessible::LineBoundary:
        return editing::TextUnit::Line;
    case QAccessible::NoBoundary:
        break;
    }
    return editing::TextUnit::Whole;
}

class DocumentAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
public:
    explicit DocumentAccessible(window::DocumentBox* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // Text
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        const editing::EditSession& s = session();
        if (selectionIndex != 0 || !s.hasSelection())
            return;
        *startOffset = toOffset(s.selectionStart());
        *endOffset = toOffset(s.selectionEnd());
    }
    int selectionCount() const override { return session().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0)
            box()->session().setPosition(session().position());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0)
            box()->session().setSelection(toPosition(startOffset), toPosition(endOffset));
    }
    int cursorPosition() const override { return toOffset(session().position()); }
    void setCursorPosition(int position) override {
        box()->session().setPosition(toPosition(position));
    }
    QString text(int startOffset, int endOffset) const override {
        const qsizetype count = buffer().lfLength();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, count);
        return bounded(start, std::clamp<qsizetype>(endOffset, start, count));
    }
    // The units are found from the line that holds the offset, never from the whole text. An
    // offset outside the text means the caret's, as in a plain text box.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        return answer(editing::unitAt(buffer(), inText(offset), unitOf(type)), startOffset,
                      endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        return answer(editing::unitBefore(buffer(), inText(offset), unitOf(type)), startOffset,
                      endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        return answer(editing::unitAfter(buffer(), inText(offset), unitOf(type)), startOffset,
                      endOffset);
    }
    int characterCount() const override { return toOffset(session().buffer().length()); }
    // The character's place on the screen: its x and width, and the font's height, as a plain
    // text box gives them, at the top of its own line (the stock box puts every line at the top
    // of its view); empty where there is no character, after the last.
    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount())
            return QRect();
        const window::DocumentBox* b = box();
        const QRectF place = b->placeOf(toPosition(offset));
        // Cut to whole pixels as a text box cuts them.
        QRect rect(int(place.x()), int(place.y()), 0, 0);
        const QFontMetrics metrics = b->fontMetrics();
        rect.setSize(QSize(metrics.horizontalAdvance(text(offset, offset + 1)), metrics.height()));
        return QRect(b->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        window::DocumentBox* b = box();
        const QPoint local = b->viewport()->mapFromGlobal(point);
        if (!b->viewport()->rect().contains(local))
            return -1;
        return toOffset(b->positionAt(local));
    }
    void scrollToSubstring(int startIndex, int) override {
        window::DocumentBox* b = box();
        b->session().setPosition(toPosition(startIndex));
        b->moveCursor(QTextCursor::NoMove);
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

    // Editable text
    void deleteText(int startOffset, int endOffset) override {
        replaceText(startOffset, endOffset, QString());
    }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        editing::EditSession& s = box()->session();
        s.setSelection(toPosition(startOffset), toPosition(endOffset));
        s.insertText(text, true);
    }

private:
    window::DocumentBox* box() const { return static_cast<window::DocumentBox*>(widget()); }
    const editing::EditSession& session() const { return box()->session(); }
    const document::LineBuffer& buffer() const { return session().buffer(); }
    qsizetype inText(int offset) const {
        if (offset < 0 || offset > buffer().lfLength())
            return session().boxPosition(session().position());
        return offset;
    }
    QString answer(editing::TextSpan span, int* startOffset, int* endOffset) const {
        QString text = bounded(span.start, span.end);
        *startOffset = int(span.start);
        *endOffset = int(span.start + text.size());
        return text;
    }
    // The characters [start, end), at most kMaxAnswer of them, never half a surrogate pair.
    QString bounded(qsizetype start, qsizetype end) const {
        if (end - start <= kMaxAnswer)
            return editing::lfText(buffer(), start, end);
        QString text = editing::lfText(buffer(), start, start + kMaxAnswer);
        if (text.back().isHighSurrogate())
            text.chop(1);
        return text;
    }
    int toOffset(qsizetype position) const { return int(session().boxPosition(position)); }
    qsizetype toPosition(int offset) const { return session().bufferPosition(qMax(0, offset)); }
};

QAccessibleInterface* documentFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("orv::editor::window::DocumentBox") && object &&
        object->isWidgetType())
        return new DocumentAccessible(static_cast<window::DocumentBox*>(object));
    return nullptr;
}

} // namespace

void installDocumentAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(documentFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace orv::editor::view
