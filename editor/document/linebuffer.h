#pragma once

#include "common/textfile/textfile.h"
#include "editor/document/linetext.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace orv::editor::document {

class LineScan;

// How a line of the text ends. The last line of a text has no end; every other line has one.
enum class LineEnd : quint8 {
    None, // the last line
    CrLf,
    Lf,
    Cr,
};

// What one edit did to the lines, for a view that keeps something for each line: lines
// [first, last] of the text before the edit became lines [first, last + delta] of the text
// after it, and every line after `last` moved by `delta`. The lines before `first` kept their
// characters (a line end at their end may have changed: a CR and an LF that met). A change of
// the whole text (setText) has `whole` set and no lines. The edit itself: `removed` characters
// at `position` gave way to `added` ones.
struct LineChange {
    quint64 revision = 0;
    bool whole = true;
    qsizetype first = 0;
    qsizetype last = -1;
    qsizetype delta = 0;
    qsizetype position = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
};

// The document's text as lines, kept in blocks of lines that split and merge as edits go.
//
// The text is a flat string of UTF-16 characters, and every operation keeps exactly the
// result that the same operation on that flat string would give: text() after any sequence of
// insert() and remove() is the flat string that the same sequence would make of the text given
// first. The lines are derived from it: each CR LF, each lone LF and each lone CR ends a line
// (a CR followed by LF is one CR LF line end), so a text of n line ends has n + 1 lines; the
// last line can be empty. Nothing is replaced or stood in for: U+2028, U+2029, U+00A0 and every
// other character are kept as they are, and a line end is kept as the characters it was.
//
// Positions are 0-based offsets into that flat string: a CR LF counts as two characters, as the
// document's search position counts it. Position length() is the end of the text. A position
// between the CR and the LF of a CR LF is a valid position of the flat string (an edit may be
// made there); lineOf() gives it the line that the CR LF ends.
//
// A text given whole is held once: the lines of an unedited part of it are views into the
// string that was given (no copy is made of it; it stays shared with the caller, so a caller
// that lets its copy go leaves one). Only an edited line holds characters of its own, until
// less than a quarter of the given string is left: then the lines left get characters of
// their own and the given string is let go.
class LineBuffer {
public:
    // The lines that a block holds before it is split (and under a quarter of which it is
    // merged with a neighbour). Tests set it small so that block boundaries fall inside tiny
    // texts.
    static constexpr int kDefaultBlockSize = 64;

    // `chunk`: the characters of a long edited line are kept in chunks of about this many
    // (LineText); tests set it small so that chunk boundaries fall inside short lines.
    explicit LineBuffer(int blockSize = kDefaultBlockSize, int chunk = LineText::kDefaultChunk);
    // Lines of `text`, found in one pass over it.
    explicit LineBuffer(QString text, int blockSize = kDefaultBlockSize,
                        int chunk = LineText::kDefaultChunk);

    // Replaces the whole text (one pass, no copy of the characters). `kept`, when given, are
    // the bytes kept for `text` by ReadTextFile: lines left unedited are written with them.
    // `lines`, when given, found the text's lines while ReadTextFile made it: they are taken
    // from it, which is left empty, when it holds all of them; otherwise they are found here.
    void setText(QString text, std::shared_ptr<const textfile::KeptBytes> kept = {},
                 LineScan* lines = nullptr);
    // The exact text.
    QString text() const;
    // The characters [position, position + count) of the text.
    QString text(qsizetype position, qsizetype count) const;
    // The text's length in characters, each line end counted as the characters it is.
    qsizetype length() const;
    bool isEmpty() const { return length() == 0; }

    // At least 1.
    qsizetype lineCount() const;
    // The characters of line `line`, without its end. Valid until the next edit. A long edited
    // line is kept in chunks, which this puts together once after each edit (the time of a
    // copy of the line): where only a part of a line is needed, lineLength() and linePart()
    // cost the same on a line of any length.
    QStringView line(qsizetype line) const;
    qsizetype lineLength(qsizetype line) const;
    // The characters of `line` within `reach` of `column` ([column - reach, column + reach),
    // within the line), and the column of the first of them.
    struct LinePart {
        qsizetype from = 0;
        QString text;
    };
    LinePart linePart(qsizetype line, qsizetype column, qsizetype reach) const;
    LineEnd lineEnd(qsizetype line) const;
    // The length of the line's end: 2 for CR LF, 1 for LF or CR, 0 for the last line.
    static int lineEndLength(LineEnd end);

    // The position of the first character of `line`.
    qsizetype lineStart(qsizetype line) const;
    // The line that holds `position` (a position on a line's end, the CR and the LF of a CR LF
    // included, belongs to the line that it ends). lineOf(length()) is the last line.
    qsizetype lineOf(qsizetype position) const;
    // position(line, column) = lineStart(line) + column; column may be at most the line's
    // length (the place before its end).
    qsizetype position(qsizetype line, qsizetype column) const { return lineStart(line) + column; }

    // Added for the text view: positions in the text as a plain text box and a screen reader
    // count them, each line end one character (the text with its line ends written as "\n").
    // lfPosition(position) is position less the CR LFs before it; a position between the CR and
    // the LF of a CR LF counts as the place before that line end. positionFromLf() gives the
    // position back (never one between a CR and its LF); lfLength() is the length so counted.
    qsizetype lfPosition(qsizetype position) const;
    qsizetype positionFromLf(qsizetype lfPosition) const;
    qsizetype lfLength() const { return m_length - m_crLfCount; }

    // Inserts `text` at `position` (0 <= position <= length()). Line ends inside `text` make
    // lines, and a CR or LF next to the place joins with what is there as the flat string says
    // (a CR inserted before an LF makes a CR LF with it). `text` may be a view that line()
    // gave.
    void insert(qsizetype position, QStringView text);
    // Removes the characters [position, position + count).
    void remove(qsizetype position, qsizetype count);

    // Counts the changes of the text: every setText(), insert() and remove() that changes it
    // adds one. lastChange() says what the last one did to the lines, so that a view that saw
    // every revision before it can follow the lines instead of starting afresh.
    quint64 revision() const { return m_lastChange.revision; }
    const LineChange& lastChange() const { return m_lastChange; }

    // The text in order, as pieces for textfile::WriteTextFile: the characters of unedited lines
    // as runs of the given text, with their positions in it (its kept bytes are kept()), the
    // others with -1.
    void forEachRun(const textfile::TextPieces::Piece& piece) const;
    // The bytes kept for the given text, while a line looks into it; otherwise null.
    const textfile::KeptBytes* kept() const { return m_kept.get(); }

    // The 0-based position of the first occurrence of `needle` at or after `from`, compared
    // exactly, across line ends as the flat string has them; -1 when there is none. Works on
    // the lines as they are held, without putting the text together. A negative `from` counts
    // as 0; the empty needle is found at `from` while from <= length().
    qsizetype indexOf(QStringView needle, qsizetype from = 0) const;

    // Tells whether the internal structure holds together (block line and character counts,
    // block sizes within their bounds, no empty block but in the empty text). For tests.
    bool checkConsistency() const;

    // A copy of the text as it is now, that any one thread may read (forEachRun(), text(),
    // line()) while this buffer goes on being edited. It shares the blocks of lines, which an
    // edit copies before it changes one that a copy shares, and the characters: taking it
    // costs a pointer a block, not the text.
    std::shared_ptr<const LineBuffer> snapshot() const;

    int blockSize() const { return m_blockSize; }
    qsizetype blockCount() const;

private:
    // One line: its characters (a view into m_base, or a string of its own once edited) and
    // its end, in one word of 8 bytes, so that the lines of a large text cost little beside its
    // characters. The end is in the word's two low bits. A view of fewer than 2^24 characters at
    // an offset below 2^36 (every line of an ordinary text) holds its length and offset in the
    // word itself; a longer or farther view, and an owned line, hold a pointer to the heap, told
    // by bit 2, with bit 63 set for a view (a pointer is 8-byte aligned and below 2^63).
    class Line {
    public:
        Line() = default;
        static Line view(qsizetype offset, qsizetype length, LineEnd end);
        static Line owned(LineText text, LineEnd end);
        Line(const Line& other);
        Line& operator=(const Line& other);
        Line(Line&& other) noexcept : m_word(other.m_word) { other.m_word = 0; }
        Line& operator=(Line&& other) noexcept;
        ~Line();

        bool isOwned() const { return (m_word & (kPointer | kWideBit)) == kPointer; }
        LineEnd end() const { return LineEnd(m_word & kEndMask); }
        qsizetype length() const {
            if (!(m_word & kPointer))
                return qsizetype((m_word >> kLengthShift) & kLengthMask);
            return isOwned() ? own()->size() : wide()->length;
        }
        qsizetype fullLength() const { return length() + lineEndLength(end()); }
        // Valid for a view only.
        qsizetype offset() const {
            return !(m_word & kPointer) ? qsizetype(m_word >> kOffsetShift) : wide()->offset;
        }
        // Valid for an owned line only.
        LineText* own() const { return reinterpret_cast<LineText*>(m_word & kPointerMask); }
        // The characters of a view or of a flat owned line (LineText::isFlat()).
        QStringView content(const QString& base) const;
        bool isFlat() const { return !isOwned() || own()->isFlat(); }
        void setView(qsizetype offset, qsizetype length);
        void setEnd(LineEnd end);

    private:
        // A view that does not fit in the word.
        struct Wide {
            qsizetype offset;
            qsizetype length;
        };
        static constexpr quint64 kEndMask = 3, kPointer = 4, kWideBit = quint64(1) << 63;
        static constexpr int kLengthShift = 4, kLengthBits = 24, kOffsetShift = 28;
        static constexpr quint64 kLengthMask = (quint64(1) << kLengthBits) - 1;
        static constexpr quint64 kPointerMask = ~(quint64(7) | kWideBit);
        bool isWide() const { return (m_word & (kPointer | kWideBit)) == (kPointer | kWideBit); }
        Wide* wide() const { return reinterpret_cast<Wide*>(m_word & kPointerMask); }
        // The word of a view, without its end: packed, or a new Wide.
        static quint64 viewWord(qsizetype offset, qsizetype length);
        // `flags`: kPointer, with kWideBit for a Wide.
        static quint64 pointerWord(const void* pointer, quint64 flags);
        void release();
        quint64 m_word = 0;
    };
    static_assert(sizeof(Line) == 8);

    struct Block {
        std::vector<Line> lines;
        qsizetype chars = 0; // of its lines, line ends included
        qsizetype crLfs = 0; // of its lines that end in CR LF
        // Where the block's whole text lies unedited in m_base, in one piece; -1 when not.
        qsizetype baseStart = -1;
    };

    // Where a block starts: its first line, its position, the CR LFs before it.
    struct Start {
        qsizetype line = 0;
        qsizetype pos = 0;
        qsizetype crLfs = 0;
    };

    // Where a line or a position is found.
    struct Where {
        size_t block;
        size_t index;    // in the block
        qsizetype line;  // in the text
        qsizetype start; // position of the line's first character
        qsizetype crLfs; // CR LF line ends before the line
    };

    // The lines of a piece of a text, as blocks of `blockSize` lines that look into the text.
    struct Scanned {
        std::vector<std::shared_ptr<Block>> blocks;
        qsizetype lines = 0;
        qsizetype crLfs = 0;
    };
    // The lines of `chars`, which are the text's characters from position `at` on. A piece
    // before the last ends right after a line end; the last one's last line has no end.
    static void scanLines(QStringView chars, qsizetype at, bool last, size_t blockSize,
                          Scanned& out);
    // The lines of the whole of m_base, in pieces on several threads when it is large.
    void scanPieces(std::vector<Scanned>& pieces) const;
    friend class LineScan;
    Where findLine(qsizetype line) const;
    Where findPosition(qsizetype position) const;
    // The last block whose key(Start) is at most `target`, after extending the cache of block
    // starts as far as that needs.
    template <class Key> size_t blockAt(qsizetype target, Key key) const;
    void invalidateStartsAfter(size_t block);
    const Line& lineAt(const Where& where) const { return blk(where.block).lines[where.index]; }
    Line& lineAt(const Where& where) { return own(where.block).lines[where.index]; }
    const Block& blk(size_t block) const { return *m_blocks[block]; }
    // The block, to be changed: a block that a snapshot shares is copied first.
    Block& own(size_t block);
    LineEnd endBefore(const Where& where) const;

    // Calls piece(QStringView, position, origin) with the text from the start of `line` on, in
    // order, as long contiguous views into m_base wherever lines lie there unedited (origin:
    // the view's offset in m_base; -1 for other characters), until it returns false.
    template <class Piece> void forEachPiece(qsizetype line, Piece piece) const;

    // Text with line ends put among a line's characters, and a remove from among one line's
    // characters to among a later line's: the lines' untouched parts stay views or keep their
    // own strings. False, with nothing done, where a CR and an LF would meet.
    bool insertLines(const Where& where, qsizetype column, QStringView text);
    void removeChars(qsizetype position, qsizetype count);
    void releaseBase();
    bool joinLines(const Where& where, qsizetype column, qsizetype count);
    // Any edit that the fast paths cannot take: rebuilds the lines around it.
    void replaceRange(qsizetype position, qsizetype count, QStringView text);
    // Lines [first, last] become `lines`, and the blocks are balanced again.
    void replaceLines(qsizetype first, qsizetype last, std::vector<Line>&& lines);
    void normalizeBlocks(size_t first, size_t end);
    void splitBlock(size_t block);
    // The block's character count and where it lies in m_base, after an edit of its lines.
    void recount(size_t block);
    void eraseBlocks(size_t first, size_t end);
    qsizetype baseStartOf(const Block& block) const;

    // Notes an insert() or remove() of the characters [from, to) as the revision's line change:
    // the lines that held them before it, and the line count's change once it is done.
    class ChangeNote {
    public:
        ChangeNote(LineBuffer& buffer, qsizetype from, qsizetype to, qsizetype added);
        ~ChangeNote();

    private:
        LineBuffer& m_buffer;
        qsizetype m_first;
        qsizetype m_last;
        qsizetype m_lines;
        qsizetype m_position;
        qsizetype m_removed;
        qsizetype m_added;
    };
    void noteWholeChange();

    // The characters of a line, appended to `out`.
    void appendLine(QString& out, const Line& l) const;
    // The characters [from, from + count) of a line, as an edited line's own text.
    LineText ownText(const Line& l, qsizetype from, qsizetype count) const;

    LineChange m_lastChange;
    int m_blockSize;
    int m_chunk;
    QString m_base;
    std::shared_ptr<const textfile::KeptBytes> m_kept; // for m_base
    // Shared with snapshots; a block is changed only while this buffer holds it alone.
    std::vector<std::shared_ptr<Block>> m_blocks;
    qsizetype m_length = 0;
    qsizetype m_lineCount = 0;
    qsizetype m_crLfCount = 0;
    bool m_pristine = true; // the text is m_base, unedited
    // Where each block starts, valid for blocks [0, m_validStarts); fixed up on demand after an
    // edit.
    mutable std::vector<Start> m_starts;
    mutable size_t m_validStarts = 1;
    // The long lines in chunks that line() put together since the last edit, by line.
    mutable std::unordered_map<qsizetype, QString> m_joined;
};

// Finds the lines of a text while ReadTextFile makes it, in runs on the threads that make
// them, for LineBuffer::setText to take.
class LineScan final : public textfile::TextRuns {
public:
    explicit LineScan(int blockSize = LineBuffer::kDefaultBlockSize)
        : m_blockSize(size_t(std::max(blockSize, 1))) {}
    void start(const QChar* text, size_t count) override;
    void run(size_t index, QStringView characters, qsizetype at) override;
    void discard() override;
    // Holds no lines: nothing was told since the last discard(), or setText took them.
    bool isEmpty() const { return m_runs.empty(); }

private:
    friend class LineBuffer;
    struct Run {
        LineBuffer::Scanned scanned;
        qsizetype at = -1; // where the run is in the text; -1 when not told
        qsizetype size = 0;
        bool whole = false; // in the text that start() named, ending right after an LF
    };
    // When the runs are all of `text`'s lines in blocks of `blockSize`, gives them in order,
    // the text's last line (empty, after its last line end) among them, and forgets them.
    bool take(const QString& text, int blockSize, std::vector<LineBuffer::Scanned>& out);

    size_t m_blockSize;
    const QChar* m_text = nullptr;
    std::vector<Run> m_runs;
};

// A buffer's text as pieces for textfile::WriteTextFile, its unedited lines with their kept
// bytes. A buffer given by reference must outlive it and stay unchanged while it is written;
// a snapshot given is kept, and may be written on another thread.
class LineBufferText final : public textfile::TextPieces {
public:
    explicit LineBufferText(const LineBuffer& buffer) : m_buffer(&buffer) {}
    explicit LineBufferText(std::shared_ptr<const LineBuffer> snapshot)
        : m_snapshot(std::move(snapshot)), m_buffer(m_snapshot.get()) {}
    void forEachPiece(const Piece& piece) const override { m_buffer->forEachRun(piece); }
    const textfile::KeptBytes* kept() const override { return m_buffer->kept(); }

private:
    std::shared_ptr<const LineBuffer> m_snapshot;
    const LineBuffer* m_buffer;
};

} // namespace orv::editor::document
