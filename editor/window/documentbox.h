#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

namespace kardo {

// The document box: a plain text box that gives back exactly the text it was given. Each
// CR LF is a line end of the box; a lone LF and a lone CR are kept as characters of their own
// (shown through private-use stand-ins inside the box); every other character, U+00A0 among
// them, is kept as it is.
//
// A text is loaded as paragraphs of up to kGroupLines lines, the lines inside a paragraph
// ended by Unicode line separators: the text document's cost is per paragraph, so a large text
// loads many times faster than with one paragraph per line. The box keeps each paragraph's
// line count (what its scroll bar counts) and makes a triple click select one line, as it
// would with a paragraph per line.
class DocumentBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DocumentBox(QWidget* parent = nullptr);

    // The exact text, line ends as CR LF. Read from the box after an edit, then kept until the
    // next one.
    QString text() const;
    // Replaces the whole text at once; the box's undo history starts afresh.
    void setText(const QString& text);
    // Replaces the whole text as one edit, which Ctrl+Z undoes.
    void replaceText(const QString& text);

    // Shows the empty text and keeps the current one aside with its caret, scroll position and
    // undo history; restoreAside() brings it back as it was, setText() lets it go.
    void setAside();
    void restoreAside();

    // The characters that stand for a lone LF, a lone CR and a Unicode line separator of the
    // text inside the box: private-use characters that the code page 932 decoder never gives
    // (it uses U+E000-U+E757 for the user-defined area, U+F780-U+F7FF and U+F8F0-U+F8F3 for
    // bytes that form no character).
    static constexpr char16_t kLoneLf = u'\uF8E0';
    static constexpr char16_t kLoneCr = u'\uF8E1';
    static constexpr char16_t kLineSeparator = u'\uF8E2';
    // The most lines that a text is loaded with in one paragraph of the box, and the length
    // after which a paragraph takes no further line.
    static constexpr int kGroupLines = 32;
    static constexpr int kGroupLength = 4096;

protected:
    // Shift+Enter (also the keypad's) makes a line end, as Enter does, not a line separator
    // that the code page cannot hold.
    void keyPressEvent(QKeyEvent* event) override;
    // Copies give lone LF and CR back as themselves, line ends as LF, U+00A0 kept; they also
    // carry the exact text, so that text moved inside the box keeps its lone LF and CR.
    QMimeData* createMimeDataFromSelection() const override;
    // Pastes the exact text of a copy from the box, or plain text in which Unicode line
    // separators become line ends; data without text inserts nothing.
    void insertFromMimeData(const QMimeData* source) override;

    // A triple click selects the line under the mouse, and a drag after it whole lines.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A new width makes the box lay its text out afresh, which forgets the line counts.
    void resizeEvent(QResizeEvent* event) override;

private:
    // The text as the box holds it: lone LF and CR and line separators replaced by their
    // stand-ins, CR LF by a line separator, or a paragraph break where a paragraph is full.
    static QString toBoxText(const QString& text);
    // The box's raw text back into the exact text, each line end as `lineEnd`.
    static QString fromBoxText(QStringView raw, QStringView lineEnd);

    // Shows the document in the box, and follows its changes.
    void attach(QTextDocument* document);
    // After an edit of the box's characters [position, position + added): the kept text is
    // let go, the changed paragraphs' line counts set.
    void followChange(int position, int removed, int added);
    // Sets the line count of the paragraphs from `first` to `last` (both included); tells
    // whether any changed.
    bool countLines(QTextBlock first, const QTextBlock& last);
    // The same for every paragraph, telling the scroll bar.
    void countAllLines();
    // Tells the scroll bar the document's line count.
    void tellLineCount();
    // An empty document for the box, in its font, not shown yet.
    QTextDocument* newDocument();
    void dropAside();
    // The cursor that selects the whole lines from the line of `anchor` to that of `position`.
    QTextCursor lineSelection(int anchor, int position) const;
    // Runs `action` and scrolls back to where the box was before it.
    void keepingView(const std::function<void()>& action);

    struct Aside {
        QTextDocument* document = nullptr;
        QTextCursor cursor;
        int horizontal = 0;
        int vertical = 0;
        QString text;
        bool textValid = false;
    };
    Aside m_aside;

    // The exact text while the box has not been edited since it was given or last read.
    mutable QString m_text;
    mutable bool m_textValid = true;

    // The triple click: the time and place of the double click before it, and the line that
    // a drag after it extends from.
    qint64 m_doubleClickTime = -1;
    QPointF m_doubleClickPoint;
    int m_lineAnchor = -1;
};

} // namespace kardo
