#include "editor/view/documentaccessible.h"

#include "editor/window/documentbox.h"

#include <QAccessibleWidget>
#include <QScrollBar>
#include <QTextBoundaryFinder>

namespace orv::editor::view {

namespace {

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
        const qsizetype start = toPosition(startOffset);
        const qsizetype end = toPosition(endOffset);
        if (end <= start)
            return QString();
        QString text = session().buffer().text(start, end - start);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(u'\r', u'\n');
        return text;
    }
    int characterCount() const override { return toOffset(session().buffer().length()); }
    QRect characterRect(int offset) const override {
        window::DocumentBox* b = box();
        editing::EditSession& s = b->session();
        // The caret's rectangle at the character, found by moving a copy of the caret.
        const qsizetype position = toPosition(offset);
        const qsizetype caret = s.position();
        const qsizetype anchor = s.anchor();
        const QSignalBlocker blocker(&s);
        s.setPosition(position);
        QRect rect = b->cursorRect();
        s.setSelection(anchor, caret);
        const QString c = text(offset, offset + 1);
        rect.setWidth(qMax(1, b->fontMetrics().horizontalAdvance(c)));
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
