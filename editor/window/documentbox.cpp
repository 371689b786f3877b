#include "window/documentbox.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>

namespace kardo {

static constexpr char16_t kParagraphBreak = u'\u2029';

// The clipboard format that carries a copy's exact text, line ends as they are.
static const QString kExactTextFormat = QStringLiteral("application/x-kardo-exact-text");

DocumentBox::DocumentBox(QWidget* parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    attach(document());
}

void DocumentBox::attach(QTextDocument* doc) {
    // The box keeps its documents itself, so that one set aside outlives the switch.
    doc->setParent(this);
    doc->setDefaultFont(font());
    if (doc != document())
        setDocument(doc);
    connect(doc, &QTextDocument::contentsChange, this, &DocumentBox::followChange);
}

void DocumentBox::noteBoxSize() const {
    m_boxLength = document()->characterCount() - 1;
    m_blockCount = document()->blockCount();
}

void DocumentBox::followChange(int position, int removed, int added) {
    if (m_replacing || !m_textValid)
        return;
    QTextDocument* const doc = document();
    const int boxLength = doc->characterCount() - 1;
    const int blockCount = doc->blockCount();
    const auto lose = [this] {
        m_textValid = false;
        m_text.clear();
    };
    // A change that reaches the closing paragraph break counts that break on both sides.
    const int beyond = position + removed - m_boxLength;
    if (beyond > 0) {
        removed -= beyond;
        added -= beyond;
    }
    if (position < 0 || removed < 0 || added < 0 || position + added > boxLength ||
        m_boxLength - removed + added != boxLength) {
        lose();
        return;
    }

    QTextCursor cursor(doc);
    cursor.setPosition(position);
    cursor.setPosition(position + added, QTextCursor::KeepAnchor);
    const QString addedText = cursor.selectedText();
    // Each paragraph break is two characters of the exact text (CR LF), every other character
    // one: the breaks before the change shift its start, those that it removed its length.
    const qsizetype addedBreaks = addedText.count(QChar(kParagraphBreak));
    const qsizetype removedBreaks = m_blockCount - blockCount + addedBreaks;
    if (addedText.size() != added || removedBreaks < 0 || removedBreaks > removed) {
        lose();
        return;
    }
    const qsizetype start = position + doc->findBlock(position).blockNumber();
    m_text.replace(start, removed + removedBreaks, fromBoxText(addedText, u"\r\n"));
    m_boxLength = boxLength;
    m_blockCount = blockCount;
    if (m_text.size() != qsizetype(boxLength) + blockCount - 1)
        lose();
}

QTextDocument* DocumentBox::newDocument() {
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(font());
    return doc;
}

void DocumentBox::setAside() {
    dropAside();
    m_aside.document = document();
    m_aside.cursor = textCursor();
    m_aside.horizontal = horizontalScrollBar()->value();
    m_aside.vertical = verticalScrollBar()->value();
    m_aside.text = std::move(m_text);
    m_aside.textValid = m_textValid;
    m_aside.boxLength = m_boxLength;
    m_aside.blockCount = m_blockCount;
    disconnect(m_aside.document, nullptr, this, nullptr);

    attach(newDocument());
    m_text.clear();
    m_textValid = true;
    noteBoxSize();
}

void DocumentBox::restoreAside() {
    if (!m_aside.document)
        return;
    QTextDocument* current = document();
    attach(m_aside.document);
    delete current;
    setTextCursor(m_aside.cursor);
    horizontalScrollBar()->setValue(m_aside.horizontal);
    verticalScrollBar()->setValue(m_aside.vertical);
    m_text = std::move(m_aside.text);
    m_textValid = m_aside.textValid;
    m_boxLength = m_aside.boxLength;
    m_blockCount = m_aside.blockCount;
    m_aside = Aside();
}

void DocumentBox::dropAside() {
    delete m_aside.document;
    m_aside = Aside();
}

QString DocumentBox::toBoxText(const QString& text) {
    // CR LF stays as it is: the box takes the pair as one paragraph break. Most characters are
    // above CR, so one comparison passes them.
    const char16_t* const data = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    auto isLone = [data, size](qsizetype i) {
        const char16_t c = data[i];
        if (c > u'\r')
            return false;
        if (c == u'\n')
            return i == 0 || data[i - 1] != u'\r';
        if (c == u'\r')
            return i + 1 == size || data[i + 1] != u'\n';
        return false;
    };
    qsizetype first = 0;
    while (first < size && !isLone(first))
        ++first;
    if (first == size)
        return text;

    QString boxText = text;
    char16_t* out = reinterpret_cast<char16_t*>(boxText.data());
    for (qsizetype i = first; i < size; ++i) {
        if (isLone(i))
            out[i] = data[i] == u'\n' ? kLoneLf : kLoneCr;
    }
    return boxText;
}

QString DocumentBox::fromBoxText(QString raw, QStringView paragraphBreak) {
    // Converted in place, from the back, so that no second buffer of the document's size is
    // allocated (and faulted in). Paragraph breaks are found with the vectorised string search;
    // stand-ins are rare, so they get a pass of their own only when there are any.
    const QChar breakChar(kParagraphBreak);
    const qsizetype size = raw.size();
    qsizetype breaks = 0;
    for (qsizetype at = raw.indexOf(breakChar); at >= 0; at = raw.indexOf(breakChar, at + 1))
        ++breaks;
    const qsizetype extra = breaks * (paragraphBreak.size() - 1);
    if (extra > 0)
        raw.resize(size + extra);
    char16_t* const data = reinterpret_cast<char16_t*>(raw.data());
    const char16_t* const newLine = paragraphBreak.utf16();
    char16_t* out = data + size + extra;
    qsizetype end = size;
    for (qsizetype at = breaks > 0 ? QStringView(raw).first(size).lastIndexOf(breakChar) : -1;
         at >= 0; at = at > 0 ? QStringView(raw).first(at).lastIndexOf(breakChar) : -1) {
        out = std::copy_backward(data + at + 1, data + end, out);
        out = std::copy_backward(newLine, newLine + paragraphBreak.size(), out);
        end = at;
    }

    if (raw.contains(QChar(kLoneLf)) || raw.contains(QChar(kLoneCr))) {
        for (QChar& c : raw) {
            if (c == QChar(kLoneLf))
                c = u'\n';
            else if (c == QChar(kLoneCr))
                c = u'\r';
        }
    }
    return raw;
}

QString DocumentBox::text() const {
    if (!m_textValid) {
        m_text = fromBoxText(document()->toRawText(), u"\r\n");
        m_textValid = true;
        noteBoxSize();
    }
    return m_text;
}

void DocumentBox::setText(const QString& text) {
    dropAside();
    // The document is filled directly, with its undo history off (which also empties it):
    // the box's own setPlainText would add a pass over the whole text to set its format.
    QTextDocument* const doc = document();
    m_replacing = true;
    doc->setUndoRedoEnabled(false);
    doc->setPlainText(toBoxText(text));
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    m_replacing = false;
    setTextCursor(QTextCursor(doc));
    m_text = text;
    m_textValid = true;
    noteBoxSize();
}

void DocumentBox::replaceText(const QString& text) {
    dropAside();
    QTextCursor cursor(document());
    m_replacing = true;
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(toBoxText(text));
    cursor.endEditBlock();
    m_replacing = false;
    setTextCursor(cursor);
    m_text = text;
    m_textValid = true;
    noteBoxSize();
}

void DocumentBox::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers keypad = event->modifiers() & Qt::KeypadModifier;
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~keypad) == Qt::ShiftModifier) {
        QKeyEvent plain(event->type(), event->key(), keypad, event->text(), event->isAutoRepeat(),
                        event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QMimeData* DocumentBox::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    const QString raw = textCursor().selection().toRawText();
    data->setText(fromBoxText(raw, u"\n"));
    data->setData(kExactTextFormat, fromBoxText(raw, u"\r\n").toUtf8());
    return data;
}

void DocumentBox::insertFromMimeData(const QMimeData* source) {
    QString text;
    if (source->hasFormat(kExactTextFormat)) {
        text = toBoxText(QString::fromUtf8(source->data(kExactTextFormat)));
    } else if (source->hasText()) {
        text = source->text();
        text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    } else {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

} // namespace kardo
