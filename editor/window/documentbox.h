#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>

namespace kardo {

// The document box: a plain text box that gives back exactly the text it was given. Each
// CR LF is a paragraph break of the box; a lone LF and a lone CR are kept as characters of
// their own (shown through private-use stand-ins inside the box); every other character,
// U+00A0 among them, is kept as it is.
class DocumentBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit DocumentBox(QWidget* parent = nullptr);

    // The exact text, paragraph breaks as CR LF.
    QString text() const;
    // Replaces the whole text at once; the box's undo history starts afresh.
    void setText(const QString& text);
    // Replaces the whole text as one edit, which Ctrl+Z undoes.
    void replaceText(const QString& text);

    // Shows the empty text and keeps the current one aside with its caret, scroll position and
    // undo history; restoreAside() brings it back as it was, setText() lets it go.
    void setAside();
    void restoreAside();

    // The characters that stand for a lone LF and a lone CR inside the box: private-use
    // characters that the code page 932 decoder never gives (it uses U+E000-U+E757 for the
    // user-defined area, U+F780-U+F7FF and U+F8F0-U+F8F3 for bytes that form no character).
    static constexpr char16_t kLoneLf = u'\uF8E0';
    static constexpr char16_t kLoneCr = u'\uF8E1';

protected:
    // Shift+Enter (also the keypad's) makes a paragraph break, as Enter does, not a line
    // separator that the code page cannot hold.
    void keyPressEvent(QKeyEvent* event) override;
    // Copies give lone LF and CR back as themselves, paragraph breaks as LF, U+00A0 kept; they
    // also carry the exact text, so that text moved inside the box keeps its lone LF and CR.
    QMimeData* createMimeDataFromSelection() const override;
    // Pastes the exact text of a copy from the box, or plain text in which Unicode line
    // separators become paragraph breaks.
    void insertFromMimeData(const QMimeData* source) override;

private:
    // The text as the box would hold it: lone LF and CR replaced by their stand-ins.
    static QString toBoxText(const QString& text);
    // The box's raw text back into the exact text.
    static QString fromBoxText(QString raw, QStringView paragraphBreak);

    // Shows the document in the box, and follows its changes.
    void attach(QTextDocument* document);
    // Keeps the exact text in step with an edit of the box: the box's characters
    // [position, position + added) now stand where `removed` characters stood.
    void followChange(int position, int removed, int added);
    // What the exact text is known to match: the box's length and paragraph count after the
    // last change followed.
    void noteBoxSize() const;
    // An empty document for the box, in its font, not shown yet.
    QTextDocument* newDocument();
    void dropAside();

    struct Aside {
        QTextDocument* document = nullptr;
        QTextCursor cursor;
        int horizontal = 0;
        int vertical = 0;
        QString text;
        bool textValid = false;
        int boxLength = 0;
        int blockCount = 1;
    };
    Aside m_aside;

    // The exact text, patched after each edit; rebuilt from the box only when an edit could not
    // be followed (m_textValid false).
    mutable QString m_text;
    mutable bool m_textValid = true;
    // The box's length (its characters without the closing paragraph break) and paragraph
    // count that m_text matches.
    mutable int m_boxLength = 0;
    mutable int m_blockCount = 1;
    // While the box's text is replaced whole: m_text is set after, not patched.
    bool m_replacing = false;
};

} // namespace kardo
