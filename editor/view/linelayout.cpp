/*
 * Lays out one unwrapped line and answers where its columns and x positions fall, holding it as a
 * row of adjoining pieces that are laid out on demand. Questions about a column find its piece,
 * lay it out, and add the piece's x to the answer of its own text layout. Laying out is done from
 * const methods and can move cuts, drop a neighbour's layout and change the x of later pieces, so
 * a piece index or x has to be taken after the layout it depends on. An edit only adjusts the
 * pieces' bounds and leaves the reading of text to the next question.
 */
#include "editor/view/linelayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace orv::editor::view {

namespace {

// A cut must not part a surrogate pair, nor a mark or a joined character from the character
// it belongs to.
bool holdsToTheOneBefore(QChar c, QChar before) {
    // U+200D is the zero width joiner, which binds the characters on both of its sides; that is
    // why the one before is looked at too.
    return c.isLowSurrogate() || c.isMark() || c.unicode() == 0x200D || before.unicode() == 0x200D;
}

// How far a cut moves on at most.
constexpr qsizetype kSlack = 32;

} // namespace

// A line of up to kLongLine characters is read at once and its reader let go; from then on an
// empty m_read is what marks the line as a short one with a single piece.
LineLayout::LineLayout(qsizetype length, Reader read, const QFont& font, const QTextOption& option,
                       qreal margin, Preedit preedit)
    : m_length(length), m_read(std::move(read)), m_font(font), m_option(option), m_margin(margin),
      m_preedit(std::move(preedit)) {
    if (m_length <= kLongLine) {
        m_own = m_read(0, m_length);
        m_read = nullptr;
        m_pieces.push_back({0, m_length, nullptr, -1, true});
        return;
    }
    cut(0, m_length, m_pieces);
    // The width of a character where no piece is laid out, from a few pieces across the line.
    qreal width = 0;
    qsizetype laidOut = 0;
    // The first, middle and last piece give the average, so a line whose start is unlike the rest
    // is still estimated fairly. Width and length are taken right after each layout, when the
    // piece's cuts are settled.
    for (std::size_t index : {std::size_t(0), m_pieces.size() / 2, m_pieces.size() - 1}) {
        layoutOf(index);
        width += m_pieces[index].width;
        laidOut += m_pieces[index].length;
    }
    m_charWidth = laidOut > 0 ? width / qreal(laidOut) : 0;
}

// The reader holds only the view, not a copy, and a long line goes on reading through it after
// construction.
LineLayout::LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin,
                       Preedit preedit)
    : LineLayout(
          text.size(),
          [text](qsizetype from, qsizetype count) { return text.sliced(from, count).toString(); },
          font, option, margin, std::move(preedit)) {}

LineLayout::LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin)
    : LineLayout(text, font, option, margin, Preedit()) {}

LineLayout::~LineLayout() = default;

// Splits [from, to) into nearly equal pieces, their number rounded to the nearest: 1300 characters
// give (1300 + 256) / 512 = 3 pieces, of 433, 433 and 434. Computing each bound from the whole
// range leaves no gap and no overlap. Only a piece at the line's start is settled at once, as
// there is no cut before it to move.
void LineLayout::cut(qsizetype from, qsizetype to, std::vector<Piece>& into) const {
    const qsizetype count = std::max<qsizetype>(1, (to - from + kPiece / 2) / kPiece);
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype start = from + (to - from) * k / count;
        const qsizetype end = from + (to - from) * (k + 1) / count;
        into.push_back({start, end - start, nullptr, -1, start == 0});
    }
}

// A width of -1 sends estimatedWidth() back to the estimate, so the x of the pieces after this one
// has to be computed again.
void LineLayout::drop(Piece& piece) const {
    piece.layout.reset();
    piece.width = -1;
    m_xValid = false;
}

void LineLayout::settleCut(std::size_t index) const {
    Piece& piece = m_pieces[index];
    if (piece.settled)
        return;
    piece.settled = true;
    if (index == 0)
        return;
    const qsizetype at = piece.start;
    // The cut stops at least one character before the piece's end, so a piece made only of marks
    // is not emptied.
    const qsizetype stop = std::min(at + kSlack, at + piece.length - 1);
    if (stop <= at)
        return;
    // The text starts one character before the cut, so around[moved] is the character before the
    // cut tried and around[moved + 1] the one after it. For a cut inside a surrogate pair, the low
    // half is around[1], and the cut moves on by one.
    const QString around = m_read(at - 1, stop - at + 1);
    qsizetype moved = 0;
    while (at + moved < stop && holdsToTheOneBefore(around[moved + 1], around[moved]))
        ++moved;
    if (moved == 0)
        return;
    // Both pieces now hold other characters, so a layout that either of them had is out of date.
    Piece& before = m_pieces[index - 1];
    before.length += moved;
    drop(before);
    piece.start += moved;
    piece.length -= moved;
    drop(piece);
}

QTextLayout* LineLayout::layoutOf(std::size_t index) const {
    if (m_pieces[index].layout)
        return m_pieces[index].layout.get();
    // Both cuts that bound the piece are settled before its text is read, since moving either one
    // later would drop the layout just made.
    if (m_read) {
        settleCut(index);
        if (index + 1 < m_pieces.size())
            settleCut(index + 1);
    }
    Piece& piece = m_pieces[index];
    auto layout =
        std::make_unique<QTextLayout>(m_read ? m_read(piece.start, piece.length) : m_own, m_font);
    // A preedit at a cut goes to the piece that starts there; one at the line's end has no such
    // piece and goes to the last.
    const bool last = index + 1 == m_pieces.size();
    if (m_preedit.column >= piece.start &&
        (m_preedit.column < piece.start + piece.length || last)) {
        const int column = int(m_preedit.column - piece.start);
        layout->setPreeditArea(column, m_preedit.text);
        QList<QTextLayout::FormatRange> formats = m_preedit.formats;
        // The formats count from the preedit's start, while the layout wants them from the start
        // of its own text.
        for (QTextLayout::FormatRange& range : formats)
            range.start += column;
        layout->setFormats(formats);
    }
    layout->setTextOption(m_option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        // Only one line is created, so it gets a width large enough that the text does not break
        // and leave a rest without a line.
        line.setLineWidth(qreal(INT_MAX / 2));
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    // The pieces follow one another by their characters' advances (a glyph's ink past its
    // advance does not move the next piece).
    piece.width = !line.isValid() ? 0
                  : m_read        ? line.cursorToX(line.textStart() + line.textLength())
                                  : line.naturalTextWidth();
    piece.layout = std::move(layout);
    m_xValid = false;
    return piece.layout.get();
}

std::size_t LineLayout::laidOutPieceOf(qsizetype column) const {
    // Laying a piece out can move the cuts around it, and with them the piece of `column`.
    std::size_t index = pieceOf(column);
    for (;;) {
        layoutOf(index);
        const std::size_t now = pieceOf(column);
        if (now == index)
            return index;
        // This ends because a settled cut stays settled until the next edit, so each cut can move
        // at most once here.
        index = now;
    }
}

// Joins the pieces touched, shifts the later ones and then evens out the lengths, all without
// reading text. With pieces of 512, replacing columns 500 to 1100 by 10 characters joins the first
// three into one of 1536 - 590 = 946. The range must lie within the line as it was before the
// edit, and the reader must give the new text by the next layout.
void LineLayout::edit(qsizetype column, qsizetype removed, qsizetype added) {
    Q_ASSERT(isLong());
    const qsizetype delta = added - removed;
    const qsizetype end = column + removed;
    // The pieces that held the characters, or the place (the piece before a cut, so that
    // typing at a piece's end grows that piece), become one.
    std::size_t a = 0;
    while (a + 1 < m_pieces.size() &&
           m_pieces[a].start + m_pieces[a].length < std::max<qsizetype>(column, 1))
        ++a;
    std::size_t b = a;
    while (b + 1 < m_pieces.size() && m_pieces[b].start + m_pieces[b].length < end)
        ++b;
    Piece& piece = m_pieces[a];
    piece.length = m_pieces[b].start + m_pieces[b].length - piece.start + delta;
    drop(piece);
    // The character after this cut may be new and may belong to the one before, so the cut is
    // examined again. The next piece's cut is reopened below because the character before it may
    // have changed.
    piece.settled = piece.start == 0;
    m_pieces.erase(m_pieces.begin() + qsizetype(a) + 1, m_pieces.begin() + qsizetype(b) + 1);
    for (std::size_t i = a + 1; i < m_pieces.size(); ++i)
        m_pieces[i].start += delta;
    if (a + 1 < m_pieces.size())
        m_pieces[a + 1].settled = false;
    m_length += delta;

    // A piece grown long is cut again; one left short joins a neighbour.
    std::size_t changed = a;
    // Under 128 characters a piece joins the one after it, or the one before when it is the last.
    // Without this, many deletions would leave a long row of tiny pieces.
    if (m_pieces.size() > 1 && m_pieces[a].length < kPiece / 4) {
        const std::size_t left = a + 1 == m_pieces.size() ? a - 1 : a;
        m_pieces[left].length += m_pieces[left + 1].length;
        drop(m_pieces[left]);
        m_pieces.erase(m_pieces.begin() + qsizetype(left) + 1);
        if (left + 1 < m_pieces.size())
            m_pieces[left + 1].settled = false;
        changed = left;
    }
    if (m_pieces[changed].length > 2 * kPiece) {
        std::vector<Piece> made;
        const Piece& big = m_pieces[changed];
        // The bounds are copied into the new pieces before the erase below, which ends the life of
        // what `big` refers to.
        cut(big.start, big.start + big.length, made);
        for (Piece& p : made)
            p.settled = p.start == 0;
        m_pieces.erase(m_pieces.begin() + qsizetype(changed));
        m_pieces.insert(m_pieces.begin() + qsizetype(changed),
                        std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    }
    m_xValid = false;
}

qreal LineLayout::estimatedWidth(const Piece& piece) const {
    if (piece.width >= 0)
        return piece.width;
    return std::max<qreal>(m_charWidth, 0) * qreal(piece.length);
}

// The places are summed once and kept until a width or a cut changes. With margin 4, a first piece
// laid out 3000 wide, and a second of 512 characters estimated at 6 each, they are 4, 3004 and
// 6076. The index may equal the number of pieces, which gives the x of the line's end.
qreal LineLayout::pieceX(std::size_t index) const {
    if (!m_read)
        return index == 0 ? m_margin : m_margin + estimatedWidth(m_pieces.front());
    if (!m_xValid) {
        m_x.resize(m_pieces.size() + 1);
        qreal x = m_margin;
        for (std::size_t i = 0; i < m_pieces.size(); ++i) {
            m_x[i] = x;
            x += estimatedWidth(m_pieces[i]);
        }
        m_x[m_pieces.size()] = x;
        m_xValid = true;
    }
    return m_x[index];
}

std::size_t LineLayout::pieceOf(qsizetype column) const {
    if (m_pieces.size() == 1)
        return 0;
    // Finds the last piece that starts at or before the column: with starts 0, 512 and 1024,
    // column 512 is in the second. The column must not be negative, or there would be no piece to
    // step back to.
    const auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), column,
                                     [](qsizetype c, const Piece& p) { return c < p.start; });
    return std::size_t(it - m_pieces.begin()) - 1;
}

// For a piece starting at 1024 with a preedit of 3 characters at 1030, column 1029 gives 5, column
// 1030 with the preedit's cursor at 2 gives 8, and column 1031 gives 7 + 3 = 10.
int LineLayout::layoutColumn(const Piece& piece, qsizetype column, int preeditCursor) const {
    qsizetype c = column - piece.start;
    if (m_preedit.column >= 0 && column >= m_preedit.column && m_preedit.column >= piece.start &&
        m_preedit.column <= piece.start + piece.length)
        c += column == m_preedit.column ? preeditCursor : m_preedit.text.size();
    return int(c);
}

// Measured on the piece that shows the preedit, whose text may need another font and height;
// without a preedit, column -1 becomes 0 and the first piece is taken.
qreal LineLayout::height() const {
    const QTextLayout* layout =
        m_pieces[laidOutPieceOf(qMax<qsizetype>(0, m_preedit.column))].layout.get();
    return layout->lineCount() ? layout->lineAt(0).height() : 0;
}

qreal LineLayout::naturalHeight() const {
    const QTextLayout* layout =
        m_pieces[laidOutPieceOf(qMax<qsizetype>(0, m_preedit.column))].layout.get();
    return layout->lineCount() ? layout->lineAt(0).naturalTextRect().height() : 0;
}

qreal LineLayout::naturalWidth() const {
    if (!m_read) {
        const QTextLayout* layout = layoutOf(0);
        return layout->lineCount() ? layout->lineAt(0).naturalTextWidth() : 0;
    }
    // The x past the last piece includes the margin, which is no part of the text's width.
    return pieceX(m_pieces.size()) - m_margin;
}

qreal LineLayout::cursorToX(qsizetype column, int preeditCursor) const {
    column = std::clamp<qsizetype>(column, 0, m_length);
    // The end of a piece is the start of the next: its own layout gives it.
    const std::size_t index = laidOutPieceOf(column);
    const Piece& piece = m_pieces[index];
    const QTextLayout* layout = piece.layout.get();
    if (!layout->lineCount())
        return pieceX(index);
    const qreal x = layout->lineAt(0).cursorToX(layoutColumn(piece, column, preeditCursor));
    return pieceX(index) + x;
}

qsizetype LineLayout::xToCursor(qreal x) const {
    std::size_t index = 0;
    if (m_read) {
        // Laying the piece out changes the places of those after it: found again until the
        // piece under x is laid out.
        for (int tries = 0; tries < 4; ++tries) {
            // Called for its effect alone: it brings m_x up to date before the search. An x left
            // of the margin falls to the first piece.
            pieceX(0);
            const auto it =
                std::upper_bound(m_x.begin(), m_x.begin() + qsizetype(m_pieces.size()), x);
            index = it == m_x.begin() ? 0 : std::size_t(it - m_x.begin()) - 1;
            if (m_pieces[index].layout)
                break;
            layoutOf(index);
        }
    }
    // Should the tries run out before the search settles, the last piece found is still laid out
    // and used.
    const QTextLayout* layout = layoutOf(index);
    const Piece& piece = m_pieces[index];
    if (!layout->lineCount())
        return piece.start;
    qsizetype column =
        layout->lineAt(0).xToCursor(x - pieceX(index), QTextLine::CursorBetweenCharacters);
    if (m_preedit.column >= 0 && m_preedit.column >= piece.start &&
        m_preedit.column <= piece.start + piece.length) {
        const qsizetype at = m_preedit.column - piece.start;
        // Places inside the preedit all become its column: with the preedit of 3 at 6, layout
        // columns 7 to 9 give 6, and 10 gives 7.
        if (column > at)
            column = qMax(at, column - m_preedit.text.size());
    }
    return piece.start + qMin(column, piece.length);
}

void LineLayout::draw(QPainter* painter, QPointF position, qsizetype selectionStart,
                      qsizetype selectionEnd, const QTextCharFormat& selected,
                      const QRectF& clip) const {
    // The pieces in the clip, each laid out before any is drawn: laying one out moves the
    // places of those after it.
    std::size_t first = 0, end = m_pieces.size();
    if (m_read) {
        for (int tries = 0; tries < 8; ++tries) {
            pieceX(0);
            // The clip is widened by one on each side and brought into the line's own coordinates,
            // in which m_x is kept.
            const qreal left = clip.left() - 1 - position.x();
            const qreal right = clip.right() + 1 - position.x();
            const auto from =
                std::upper_bound(m_x.begin(), m_x.begin() + qsizetype(m_pieces.size()), left);
            first = from == m_x.begin() ? 0 : std::size_t(from - m_x.begin()) - 1;
            end = std::size_t(
                std::upper_bound(m_x.begin(), m_x.begin() + qsizetype(m_pieces.size()), right) -
                m_x.begin());
            // At least one piece is drawn, even if the clip lies wholly left of the text.
            end = std::max(end, first + 1);
            bool laidOut = false;
            for (std::size_t i = first; i < end; ++i) {
                if (!m_pieces[i].layout) {
                    layoutOf(i);
                    laidOut = true;
                }
            }
            if (!laidOut)
                break;
        }
    }
    for (std::size_t i = first; i < end; ++i) {
        const Piece& piece = m_pieces[i];
        QTextLayout* layout = layoutOf(i);
        QList<QTextLayout::FormatRange> ranges;
        // The selection is cut to the piece: columns 500 to 600 over pieces of 512 become 500 to
        // 512 in the first and 0 to 88 in the second. With the preedit's cursor given as 0, a
        // preedit at the selection's start is painted as selected and one at its end is not.
        const qsizetype from = qMax(selectionStart, piece.start);
        const qsizetype to = qMin(selectionEnd, piece.start + piece.length);
        if (from < to)
            ranges.append({layoutColumn(piece, from, 0),
                           layoutColumn(piece, to, 0) - layoutColumn(piece, from, 0), selected});
        layout->draw(painter, QPointF(position.x() + pieceX(i), position.y()), ranges, clip);
    }
}

void LineLayout::drawCursor(QPainter* painter, QPointF position, qsizetype column,
                            int preeditCursor) const {
    column = std::clamp<qsizetype>(column, 0, m_length);
    // The piece is laid out before pieceX() is asked, so that the caret and the text are placed by
    // the same widths.
    const std::size_t index = laidOutPieceOf(column);
    const Piece& piece = m_pieces[index];
    QTextLayout* layout = piece.layout.get();
    if (!layout->lineCount())
        return;
    layout->drawCursor(painter, QPointF(position.x() + pieceX(index), position.y()),
                       layoutColumn(piece, column, preeditCursor), 1);
}

} // namespace orv::editor::view
