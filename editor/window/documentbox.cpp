#include "window/documentbox.h"

#include "core/hugepages.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDateTime>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kardo {

static constexpr char16_t kParagraphBreak = u'\u2029';
static constexpr char16_t kLineEnd = u'\u2028';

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
    if (doc != document()) {
        setDocument(doc);
        // Showing a document lays it out afresh, with one line to each paragraph.
        countAllLines();
    }
    connect(doc, &QTextDocument::contentsChange, this, &DocumentBox::followChange);
}

void DocumentBox::followChange(int position, int /*removed*/, int added) {
    m_text.clear();
    m_textValid = false;
    QTextDocument* const doc = document();
    // The box's layout tells the scroll bar after the edit.
    countLines(doc->findBlock(position), doc->findBlock(position + added));
}

void DocumentBox::tellLineCount() {
    QAbstractTextDocumentLayout* const layout = document()->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}

bool DocumentBox::countLines(QTextBlock block, const QTextBlock& last) {
    // Without wrapping, a paragraph's lines are its line separators and one. The layout counts
    // them too, but only for the paragraphs that it has laid out.
    bool changed = false;
    for (; block.isValid(); block = block.next()) {
        const int lines = int(block.text().count(QChar(kLineEnd))) + 1;
        if (block.lineCount() != lines) {
            block.setLineCount(lines);
            changed = true;
        }
        if (block == last)
            break;
    }
    return changed;
}

void DocumentBox::countAllLines() {
    if (countLines(document()->firstBlock(), document()->lastBlock()))
        tellLineCount();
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
    disconnect(m_aside.document, nullptr, this, nullptr);

    attach(newDocument());
    m_text.clear();
    m_textValid = true;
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
    m_aside = Aside();
}

void DocumentBox::dropAside() {
    delete m_aside.document;
    m_aside = Aside();
}

// The conversions between the exact text and the box's pass most characters unchanged. These
// give how many characters from `p` on, in whole groups of eight before `end`, pass: the
// conversion copies those at once and looks at the next one alone.
static qsizetype passingIntoBox(const char16_t* p, const char16_t* end) {
    // Controls up to CR and the line separator are changed.
    const char16_t* q = p;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i cr = _mm_set1_epi16(0x0D);
    const __m128i lineEnd = _mm_set1_epi16(short(kLineEnd));
    for (; end - q >= 8; q += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, cr), zero);
        if (_mm_movemask_epi8(_mm_or_si128(control, _mm_cmpeq_epi16(v, lineEnd))))
            break;
    }
#else
    Q_UNUSED(end);
#endif
    return q - p;
}

static qsizetype passingOutOfBox(const char16_t* p, const char16_t* end) {
    // The two separators and the three stand-ins are changed.
    const char16_t* q = p;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i even = _mm_set1_epi16(short(0xFFFE));
    const __m128i lineEnd = _mm_set1_epi16(short(kLineEnd));
    const __m128i firstStandIn = _mm_set1_epi16(short(DocumentBox::kLoneLf));
    const __m128i two = _mm_set1_epi16(2);
    for (; end - q >= 8; q += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        const __m128i separator = _mm_cmpeq_epi16(_mm_and_si128(v, even), lineEnd);
        const __m128i standIn =
            _mm_cmpeq_epi16(_mm_subs_epu16(_mm_sub_epi16(v, firstStandIn), two), zero);
        if (_mm_movemask_epi8(_mm_or_si128(separator, standIn)))
            break;
    }
#else
    Q_UNUSED(end);
#endif
    return q - p;
}

QString DocumentBox::toBoxText(const QString& text) {
    // One pass into a buffer of the text's size: each CR LF becomes one character. Runs of
    // characters that stay as they are are copied whole, the others looked at one by one.
    const char16_t* const in = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype size = text.size();
    QString boxText(size, Qt::Uninitialized);
    char16_t* const out = reinterpret_cast<char16_t*>(boxText.data());
    qsizetype o = 0;
    qsizetype groupStart = 0;
    int groupLines = 1;
    for (qsizetype i = 0; i < size; ++i) {
        const qsizetype passing = passingIntoBox(in + i, in + size);
        if (passing > 0) {
            std::memcpy(out + o, in + i, std::size_t(passing) * sizeof(char16_t));
            i += passing;
            o += passing;
            if (i == size)
                break;
        }
        const char16_t c = in[i];
        if (c > u'\r' && c != kLineEnd) {
            out[o++] = c;
        } else if (c == u'\r' && i + 1 < size && in[i + 1] == u'\n') {
            ++i;
            // A line end at the very end stays a paragraph break, as it would be without the
            // grouping: text typed after it is then an edit of its own to undo.
            if (groupLines < kGroupLines && o - groupStart < kGroupLength && i + 1 < size) {
                out[o++] = kLineEnd;
                ++groupLines;
            } else {
                out[o++] = kParagraphBreak;
                groupStart = o;
                groupLines = 1;
            }
        } else if (c == u'\n') {
            out[o++] = kLoneLf;
        } else if (c == u'\r') {
            out[o++] = kLoneCr;
        } else if (c == kLineEnd) {
            out[o++] = kLineSeparator;
        } else {
            out[o++] = c;
        }
    }
    boxText.truncate(o);
    return boxText;
}

// Writes the box's characters as the exact text from `out` on, each line end as `lineEnd`
// (one or two characters); gives the end of what it wrote.
static char16_t* writeExact(QStringView boxText, QStringView lineEnd, char16_t* out) {
    const char16_t* const newLine = lineEnd.utf16();
    const bool twoCharacters = lineEnd.size() == 2;
    const char16_t* const end = boxText.utf16() + boxText.size();
    for (const char16_t* in = boxText.utf16(); in < end; ++in) {
        const qsizetype passing = passingOutOfBox(in, end);
        if (passing > 0) {
            std::memcpy(out, in, std::size_t(passing) * sizeof(char16_t));
            in += passing;
            out += passing;
            if (in == end)
                break;
        }
        const char16_t c = *in;
        // Most characters are below the line separator or between the separators and the
        // stand-ins.
        if (c < kLineEnd || (c > kParagraphBreak && c < DocumentBox::kLoneLf) ||
            c > DocumentBox::kLineSeparator) {
            *out++ = c;
        } else if (c == kLineEnd || c == kParagraphBreak) {
            *out++ = newLine[0];
            if (twoCharacters)
                *out++ = newLine[1];
        } else if (c == DocumentBox::kLoneLf) {
            *out++ = u'\n';
        } else if (c == DocumentBox::kLoneCr) {
            *out++ = u'\r';
        } else {
            *out++ = kLineEnd;
        }
    }
    return out;
}

// A string with room for `size` characters, of which only those written get memory.
static QString roomFor(qsizetype size) {
    QString text(size, Qt::Uninitialized);
    orv::adviseHugePages(text.data(), std::size_t(size) * sizeof(char16_t));
    return text;
}

QString DocumentBox::fromBoxText(QStringView raw, QStringView lineEnd) {
    QString text = roomFor(raw.size() * 2);
    char16_t* const data = reinterpret_cast<char16_t*>(text.data());
    text.truncate(writeExact(raw, lineEnd, data) - data);
    return text;
}

QString DocumentBox::text() const {
    if (!m_textValid) {
        // Read straight from the document's pieces: a copy of its whole text first would cost
        // as much again. The old text is let go first, so that it is not held beside the new.
        m_text.clear();
        const QTextDocument* const doc = document();
        QString text = roomFor(qsizetype(doc->characterCount()) * 2);
        char16_t* const data = reinterpret_cast<char16_t*>(text.data());
        char16_t* out = data;
        for (QTextBlock block = doc->firstBlock(); block.isValid(); block = block.next()) {
            if (block != doc->firstBlock()) {
                *out++ = u'\r';
                *out++ = u'\n';
            }
            for (auto piece = block.begin(); !piece.atEnd(); ++piece)
                out = writeExact(piece.fragment().text(), u"\r\n", out);
        }
        text.truncate(out - data);
        m_text = std::move(text);
        m_textValid = true;
    }
    return m_text;
}

void DocumentBox::setText(const QString& text) {
    dropAside();
    // The document is filled directly, with its undo history off (which also empties it):
    // the box's own setPlainText would add a pass over the whole text to set its format.
    QTextDocument* const doc = document();
    doc->setUndoRedoEnabled(false);
    doc->setPlainText(toBoxText(text));
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
    m_text = text;
    m_textValid = true;
}

void DocumentBox::replaceText(const QString& text) {
    dropAside();
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(toBoxText(text));
    cursor.endEditBlock();
    setTextCursor(cursor);
    m_text = text;
    m_textValid = true;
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
    } else {
        // Plain text, or URLs as text. Data without either inserts nothing, and Qt's own
        // insertion must not see it: data that offers no format at all crashes it.
        text = source->text();
        if (text.isNull())
            return;
        // The box's own stand-ins would come back as line ends. The code page holds none of
        // them, so a Save writes "?" for them as for the replacement character.
        for (char16_t standIn : {kLoneLf, kLoneCr, kLineSeparator})
            text.replace(QChar(standIn), QChar::ReplacementCharacter);
        text.replace(QChar::LineSeparator, QChar::ParagraphSeparator);
    }
    QMimeData plain;
    plain.setText(text);
    QPlainTextEdit::insertFromMimeData(&plain);
}

void DocumentBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) {
        m_doubleClickTime = QDateTime::currentMSecsSinceEpoch();
        m_doubleClickPoint = event->position();
    }
}

void DocumentBox::mousePressEvent(QMouseEvent* event) {
    // The box's own triple click selects a whole paragraph, which holds many lines here.
    const bool triple = event->button() == Qt::LeftButton && m_doubleClickTime >= 0 &&
                        QDateTime::currentMSecsSinceEpoch() - m_doubleClickTime <
                            QApplication::doubleClickInterval() &&
                        (event->position() - m_doubleClickPoint).manhattanLength() <
                            QApplication::startDragDistance();
    m_doubleClickTime = -1;
    m_lineAnchor = -1;
    if (!triple) {
        QPlainTextEdit::mousePressEvent(event);
        return;
    }
    // The box's selection of the paragraph would scroll to its end: the view stays.
    m_lineAnchor = cursorForPosition(event->position().toPoint()).position();
    keepingView([this, event] { QPlainTextEdit::mousePressEvent(event); });
    setTextCursor(lineSelection(m_lineAnchor, m_lineAnchor));
}

void DocumentBox::mouseMoveEvent(QMouseEvent* event) {
    if (m_lineAnchor < 0 || !(event->buttons() & Qt::LeftButton)) {
        QPlainTextEdit::mouseMoveEvent(event);
        return;
    }
    const int position = cursorForPosition(event->position().toPoint()).position();
    keepingView([this, event] { QPlainTextEdit::mouseMoveEvent(event); });
    setTextCursor(lineSelection(m_lineAnchor, position));
}

void DocumentBox::keepingView(const std::function<void()>& action) {
    const int horizontal = horizontalScrollBar()->value();
    const int vertical = verticalScrollBar()->value();
    action();
    horizontalScrollBar()->setValue(horizontal);
    verticalScrollBar()->setValue(vertical);
}

void DocumentBox::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        m_lineAnchor = -1;
}

QTextCursor DocumentBox::lineSelection(int anchor, int position) const {
    // From the start of the first line to the start of the line after the last, as the box
    // selects a paragraph; the caret at the end that the mouse is on.
    QTextCursor first(document());
    first.setPosition(qMin(anchor, position));
    first.movePosition(QTextCursor::StartOfLine);
    QTextCursor last(document());
    last.setPosition(qMax(anchor, position));
    last.movePosition(QTextCursor::EndOfLine);
    last.movePosition(QTextCursor::NextCharacter);
    QTextCursor selection(document());
    if (position < anchor) {
        selection.setPosition(last.position());
        selection.setPosition(first.position(), QTextCursor::KeepAnchor);
    } else {
        selection.setPosition(first.position());
        selection.setPosition(last.position(), QTextCursor::KeepAnchor);
    }
    return selection;
}

void DocumentBox::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width())
        countAllLines();
}

} // namespace kardo
