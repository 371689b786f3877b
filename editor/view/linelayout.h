#pragma once

#include <QFont>
#include <QList>
#include <QStringView>
#include <QTextLayout>
#include <QTextOption>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace orv::editor::view {

// The layout of one line of the document box, without wrapping: the line's characters placed
// from x = margin. A line of ordinary length is one text layout. A very long line is laid out
// in pieces of about kPiece characters, and only the pieces that are drawn or asked about are
// read and laid out (a cut that would fall inside a grapheme cluster moves on to its end when
// the piece after it is laid out); the width of a piece never laid out is estimated, so a line
// of any length is shown at once. An edit of a long line's characters lays out again only the
// piece that it changed (edit()), so a key costs the same on a line of any length.
//
// A line of ordinary length is copied; a long line's characters are read when a piece is laid
// out, through the layout's reader, which must give the line as it is now.
class LineLayout {
public:
    // An input method's preedit shown at `column`, with its formats (relative to the preedit).
    struct Preedit {
        qsizetype column = -1;
        QString text;
        QList<QTextLayout::FormatRange> formats;
    };
    // The line's characters [from, from + count).
    using Reader = std::function<QString(qsizetype from, qsizetype count)>;

    LineLayout(qsizetype length, Reader read, const QFont& font, const QTextOption& option,
               qreal margin, Preedit preedit);
    // A line of ordinary length, or a long one whose characters stay where `text` views them.
    LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin,
               Preedit preedit);
    LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin);
    ~LineLayout();

    bool isLong() const { return bool(m_read); }
    qsizetype length() const { return m_length; }
    // The long line's `removed` characters at `column` gave way to `added` ones: the pieces
    // after them move, the one that held them is laid out again when it is next needed.
    void edit(qsizetype column, qsizetype removed, qsizetype added);
    void setReader(Reader read) { m_read = std::move(read); }

    // The lines that are laid out in pieces, and the length of a piece.
    static constexpr qsizetype kLongLine = 16384;
    static constexpr qsizetype kPiece = 512;

    // The height of the line as a text layout gives it (rounded up), and its natural height.
    qreal height() const;
    qreal naturalHeight() const;
    // The width of the text (estimated in part for a long line).
    qreal naturalWidth() const;
    // The x of the caret before `column` (a preedit counts after the preedit's cursor).
    qreal cursorToX(qsizetype column, int preeditCursor = 0) const;
    // The column whose caret place is nearest to x.
    qsizetype xToCursor(qreal x) const;

    // Draws the line with its top left corner at `position`; [selectionStart, selectionEnd)
    // in columns is drawn as selected.
    void draw(QPainter* painter, QPointF position, qsizetype selectionStart, qsizetype selectionEnd,
              const QTextCharFormat& selected, const QRectF& clip) const;
    void drawCursor(QPainter* painter, QPointF position, qsizetype column,
                    int preeditCursor = 0) const;

private:
    struct Piece {
        qsizetype start;
        qsizetype length;
        std::unique_ptr<QTextLayout> layout;
        qreal width = -1;     // while laid out
        bool settled = false; // the cut before it is where it stays
    };

    QTextLayout* layoutOf(std::size_t index) const;
    // Moves the cut before piece `index` on past characters that belong to the one before it.
    void settleCut(std::size_t index) const;
    void drop(Piece& piece) const;
    // The piece that holds `column` (the last for the line's end) and the x where it begins.
    std::size_t pieceOf(qsizetype column) const;
    // pieceOf(column), laid out.
    std::size_t laidOutPieceOf(qsizetype column) const;
    qreal pieceX(std::size_t index) const;
    qreal estimatedWidth(const Piece& piece) const;
    // Within a piece: the column in the piece's layout, the preedit counted.
    int layoutColumn(const Piece& piece, qsizetype column, int preeditCursor) const;
    void cut(qsizetype from, qsizetype to, std::vector<Piece>& into) const;

    // A line of ordinary length is copied, so that its layout outlives edits of other lines.
    QString m_own;
    qsizetype m_length;
    Reader m_read;
    QFont m_font;
    QTextOption m_option;
    qreal m_margin;
    Preedit m_preedit;
    mutable std::vector<Piece> m_pieces;
    // The width of a character in a piece not laid out: of the first piece laid out, kept so
    // that places do not move as more pieces are laid out.
    mutable qreal m_charWidth = -1;
    mutable std::vector<qreal> m_x;
    mutable bool m_xValid = false;
};

} // namespace orv::editor::view
