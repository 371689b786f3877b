#pragma once

#include "editor/document/linebuffer.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace orv::editor::editing {

// What a plain text box does to its text with the keyboard, without the window: the caret and
// the anchor of the selection as positions in a line buffer, the moves of the caret that need
// no layout, the edits, and the undo history with the text box's merging of typed runs.
//
// Positions are the buffer's (a CR LF counts as two); the caret never rests between the CR and
// the LF of a line end. Every edit keeps the line ends it does not touch exactly as they are.
class EditSession : public QObject {
    Q_OBJECT
public:
    enum class Move {
        NextCharacter,
        PreviousCharacter,
        NextWord,
        PreviousWord,
        StartOfLine,
        EndOfLine,
        Start,
        End,
    };
    enum class Mode { MoveAnchor, KeepAnchor };

    // A selection kept beside the caret (the word of a double click, the line of a triple
    // click) that follows the edits as a text cursor does; null until set.
    struct Tracked {
        bool valid = false;
        qsizetype anchor = 0;
        qsizetype position = 0;
        bool hasSelection() const { return valid && anchor != position; }
        qsizetype start() const { return qMin(anchor, position); }
        qsizetype end() const { return qMax(anchor, position); }
    };
    void track(Tracked* tracked);
    void untrack(Tracked* tracked);

    explicit EditSession(QObject* parent = nullptr);
    ~EditSession() override;

    const document::LineBuffer& buffer() const { return *m_buffer; }

    // Replaces the whole text; the caret goes to the start, the undo history is emptied and the
    // tracked selections collapse to the start.
    // `kept`: the bytes that ReadTextFile kept for the text, `lines` its lines found while it
    // was read (LineBuffer::setText).
    void setText(QString text, std::shared_ptr<const textfile::KeptBytes> kept = {},
                 document::LineScan* lines = nullptr);
    // Replaces the whole text as one edit that undo takes back; the caret goes to the end.
    void replaceText(QStringView text);

    qsizetype position() const { return m_position; }
    qsizetype anchor() const { return m_anchor; }
    bool hasSelection() const { return m_position != m_anchor; }
    qsizetype selectionStart() const { return qMin(m_position, m_anchor); }
    qsizetype selectionEnd() const { return qMax(m_position, m_anchor); }
    QString selectedText() const;
    qsizetype line() const { return m_buffer->lineOf(m_position); }

    // Puts the caret at `position` (kept within the text, off the middle of a line end).
    void setPosition(qsizetype position, Mode mode = Mode::MoveAnchor);
    void setSelection(qsizetype anchor, qsizetype position);
    // Moves the caret as the text box's keys do; tells whether it moved or the selection went.
    bool move(Move move, Mode mode = Mode::MoveAnchor);
    // The position that a move would reach from `from`, without moving.
    qsizetype target(Move move, qsizetype from) const;

    // Typed text, a paste or a drop: replaces the selection. `paste` makes it one edit of its
    // own, as the text box makes a paste; typed text merges with the text typed before it.
    void insertText(QStringView text, bool paste = false);
    // Enter: a CR LF line end, replacing the selection.
    void insertLineEnd();
    // Backspace: the selection, or the code point before the caret (a whole line end at the
    // start of a line).
    void deletePreviousCharacter();
    // Delete: the selection, or the grapheme after the caret (a whole line end at a line's end).
    void deleteNextCharacter();
    void removeSelectedText();
    // Moves the selected text to `position` (outside the selection) as one edit, or copies it
    // there when `copy` is set; the moved text is selected afterwards.
    void moveSelection(qsizetype position, bool copy);

    // Whether an operation is in progress (edited() follows at its end if it changed the text).
    bool isEditing() const { return m_depth > 0; }

    bool canUndo() const { return m_undoState > 0; }
    bool canRedo() const { return m_undoState < qsizetype(m_stack.size()); }
    void undo();
    void redo();

    // The position as the text box counts it, each line end one character; and back.
    qsizetype boxPosition(qsizetype position) const;
    qsizetype bufferPosition(qsizetype boxPosition) const;

signals:
    // Before characters [position, position + count) are removed.
    void textAboutToBeRemoved(qsizetype position, qsizetype count);
    // After each change of the text: at `position`, `removed` characters went, `added` came.
    void textChanged(qsizetype position, qsizetype removed, qsizetype added);
    // After the caret or the anchor moved.
    void cursorChanged();
    // After an operation that changed the text is done (an edit of several steps once).
    void edited();

private:
    enum class Kind : quint8 { Inserted, Removed, CursorMoved };
    // A run of the text whose characters follow each other in the store of every character
    // ever inserted.
    struct Piece {
        qsizetype length;
        qsizetype store;
    };
    using Pieces = std::vector<Piece>;
    struct Command {
        Kind kind;
        bool blockPart;
        bool blockEnd;
        qsizetype position;
        QString text;
        // Where the characters sit in the text box's store of every character ever inserted:
        // runs of typed text merge only when they follow each other there.
        qsizetype store;
        // Whether a text cursor at the place of a removal stays when the removal is undone.
        bool keepCursor = false;
        // Where the characters are in the store, for putting them back.
        Pieces pieces;
    };

    // Counts the public operations in progress; the outermost one tells edited().
    class Operation {
    public:
        explicit Operation(EditSession& session) : m_session(session) { ++session.m_depth; }
        ~Operation();

    private:
        EditSession& m_session;
    };
    friend class Operation;

    void beginBlock();
    void endBlock();
    // The primitive edits, each recorded for undo as the text box records it.
    void insertRaw(qsizetype position, QStringView text, const Pieces& pieces, bool keepCursor);
    void removeRaw(qsizetype position, qsizetype count);
    void insertRecorded(qsizetype position, QStringView text);
    void removeRecorded(qsizetype position, qsizetype count, bool keepCursor);
    void record(Command command);
    bool tryMerge(Command& last, const Command& next) const;
    void undoRedo(bool undo);
    // Pieces: the store position of the character at `position`, and their upkeep.
    qsizetype storeAt(qsizetype position) const;
    void splitPieces(qsizetype position);
    void insertPieces(qsizetype position, const Pieces& pieces);
    Pieces piecesIn(qsizetype position, qsizetype count) const;
    void removePieces(qsizetype position, qsizetype count);
    void resetPieces();

    void setCursor(qsizetype anchor, qsizetype position);
    qsizetype snap(qsizetype position) const;

    std::unique_ptr<document::LineBuffer> m_buffer;
    qsizetype m_position = 0;
    qsizetype m_anchor = 0;

    std::vector<Command> m_stack;
    qsizetype m_undoState = 0;
    int m_block = 0;
    qsizetype m_blockCursor = -1;
    bool m_undoing = false;
    bool m_pasting = false;
    int m_depth = 0;
    bool m_changed = false;
    qsizetype m_storeEnd = 0;
    std::vector<Piece> m_pieces;
    std::vector<Tracked*> m_tracked;
};

} // namespace orv::editor::editing
