#pragma once

#include <QFont>
#include <QList>
#include <QStringView>
#include <QTextLayout>
#include <QTextOption>

#include <memory>
#include <vector>

class QPainter;

namespace orv::editor::view {

// The layout of one line of the document box, without wrapping: the line's characters placed
// from x = margin. A line of ordinary length is one text layout. A very long line is laid out
// in pieces of a few thousand characters, cut between grapheme clusters, and only the pieces
// that are drawn or asked about are laid out; the width of a piece never laid out is estimated
// from those that were, so a line of any length is shown and edited at once.
//
// A long line's characters are read through a view that must stay valid as long as the layout
// (the box drops the layouts of long lines at every edit); a line of ordinary length is copied.
class LineLayout {
public:
    // An input method's preedit shown at `column`, with its formats (relative to the preedit).
    struct Preedit {
        qsizetype column = -1;
        QString text;
        QList<QTextLayout::FormatRange> formats;
    };

    LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin,
               Preedit preedit);
    LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin);
    ~LineLayout();

    bool isLong() const { return m_pieces.size() > 1; }

    // The lines that are laid out in pieces, and the length of a piece.
    static constexpr qsizetype kLongLine = 16384;
    static constexpr qsizetype kPiece = 2048;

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
        mutable std::unique_ptr<QTextLayout> layout;
        mutable qreal width = -1;
    };

    QTextLayout* layoutOf(const Piece& piece) const;
    // The piece that holds `column` (the last for the line's end) and the x where it begins.
    std::size_t pieceOf(qsizetype column) const;
    qreal pieceX(std::size_t index) const;
    qreal estimatedWidth(const Piece& piece) const;
    void cutIntoPieces();
    // Within a piece: the column in the piece's layout, the preedit counted.
    int layoutColumn(const Piece& piece, qsizetype column, int preeditCursor) const;

    // A line of ordinary length is copied, so that its layout outlives edits of other lines.
    QString m_own;
    QStringView m_text;
    QFont m_font;
    QTextOption m_option;
    qreal m_margin;
    Preedit m_preedit;
    std::vector<Piece> m_pieces;
    mutable qreal m_measuredWidth = 0;
    mutable qsizetype m_measuredLength = 0;
    mutable std::vector<qreal> m_x;
    mutable bool m_xValid = false;
};

} // namespace orv::editor::view
