#include "editor/view/linelayout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <climits>

namespace orv::editor::view {

LineLayout::LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin,
                       Preedit preedit)
    : m_text(text), m_font(font), m_option(option), m_margin(margin),
      m_preedit(std::move(preedit)) {
    if (text.size() <= kLongLine) {
        m_own = text.toString();
        m_text = m_own;
    }
    cutIntoPieces();
}

LineLayout::LineLayout(QStringView text, const QFont& font, const QTextOption& option, qreal margin)
    : LineLayout(text, font, option, margin, Preedit()) {}

LineLayout::~LineLayout() = default;

void LineLayout::cutIntoPieces() {
    const qsizetype length = m_text.size();
    if (length <= kLongLine) {
        m_pieces.push_back({0, length, nullptr, -1});
        return;
    }
    m_pieces.reserve(std::size_t(length / kPiece + 1));
    qsizetype start = 0;
    while (start < length) {
        qsizetype end = qMin(length, start + kPiece);
        // Not inside a surrogate pair nor before a mark that belongs to the character before.
        while (end < length && end - start < 2 * kPiece &&
               (m_text[end].isLowSurrogate() || m_text[end].isMark() ||
                m_text[end].unicode() == 0x200D || m_text[end - 1].unicode() == 0x200D))
            ++end;
        m_pieces.push_back({start, end - start, nullptr, -1});
        start = end;
    }
}

QTextLayout* LineLayout::layoutOf(const Piece& piece) const {
    if (piece.layout)
        return piece.layout.get();
    auto layout =
        std::make_unique<QTextLayout>(m_text.mid(piece.start, piece.length).toString(), m_font);
    const bool last = &piece == &m_pieces.back();
    if (m_preedit.column >= piece.start &&
        (m_preedit.column < piece.start + piece.length || last)) {
        const int column = int(m_preedit.column - piece.start);
        layout->setPreeditArea(column, m_preedit.text);
        QList<QTextLayout::FormatRange> formats = m_preedit.formats;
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
        line.setLineWidth(qreal(INT_MAX / 2));
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    const qreal width = line.isValid() ? line.naturalTextWidth() : 0;
    if (piece.width < 0) {
        m_measuredWidth += width;
        m_measuredLength += piece.length;
        m_xValid = false;
    }
    piece.width = width;
    piece.layout = std::move(layout);
    return piece.layout.get();
}

qreal LineLayout::estimatedWidth(const Piece& piece) const {
    if (piece.width >= 0)
        return piece.width;
    if (m_measuredLength > 0)
        return m_measuredWidth * qreal(piece.length) / qreal(m_measuredLength);
    return QFontMetricsF(m_font).averageCharWidth() * qreal(piece.length);
}

qreal LineLayout::pieceX(std::size_t index) const {
    if (m_pieces.size() == 1)
        return m_margin;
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
    const auto it = std::upper_bound(m_pieces.begin(), m_pieces.end(), column,
                                     [](qsizetype c, const Piece& p) { return c < p.start; });
    return std::size_t(it - m_pieces.begin()) - 1;
}

int LineLayout::layoutColumn(const Piece& piece, qsizetype column, int preeditCursor) const {
    qsizetype c = column - piece.start;
    if (m_preedit.column >= 0 && column >= m_preedit.column && m_preedit.column >= piece.start &&
        m_preedit.column <= piece.start + piece.length)
        c += column == m_preedit.column ? preeditCursor : m_preedit.text.size();
    return int(c);
}

qreal LineLayout::height() const {
    const QTextLayout* layout = layoutOf(m_pieces[pieceOf(qMax<qsizetype>(0, m_preedit.column))]);
    return layout->lineCount() ? layout->lineAt(0).height() : 0;
}

qreal LineLayout::naturalHeight() const {
    const QTextLayout* layout = layoutOf(m_pieces[pieceOf(qMax<qsizetype>(0, m_preedit.column))]);
    return layout->lineCount() ? layout->lineAt(0).naturalTextRect().height() : 0;
}

qreal LineLayout::naturalWidth() const {
    if (m_pieces.size() == 1) {
        const QTextLayout* layout = layoutOf(m_pieces.front());
        return layout->lineCount() ? layout->lineAt(0).naturalTextWidth() : 0;
    }
    return pieceX(m_pieces.size()) - m_margin;
}

qreal LineLayout::cursorToX(qsizetype column, int preeditCursor) const {
    column = std::clamp<qsizetype>(column, 0, m_text.size());
    std::size_t index = pieceOf(column);
    // The end of a piece is the start of the next: its own layout gives it.
    const Piece& piece = m_pieces[index];
    const QTextLayout* layout = layoutOf(piece);
    if (!layout->lineCount())
        return pieceX(index);
    const qreal x = layout->lineAt(0).cursorToX(layoutColumn(piece, column, preeditCursor));
    return pieceX(index) + x;
}

qsizetype LineLayout::xToCursor(qreal x) const {
    std::size_t index = 0;
    if (m_pieces.size() > 1) {
        pieceX(0);
        const auto it = std::upper_bound(m_x.begin(), m_x.begin() + qsizetype(m_pieces.size()), x);
        index = it == m_x.begin() ? 0 : std::size_t(it - m_x.begin()) - 1;
    }
    const Piece& piece = m_pieces[index];
    const QTextLayout* layout = layoutOf(piece);
    if (!layout->lineCount())
        return piece.start;
    qsizetype column =
        layout->lineAt(0).xToCursor(x - pieceX(index), QTextLine::CursorBetweenCharacters);
    if (m_preedit.column >= 0 && m_preedit.column >= piece.start &&
        m_preedit.column <= piece.start + piece.length) {
        const qsizetype at = m_preedit.column - piece.start;
        if (column > at)
            column = qMax(at, column - m_preedit.text.size());
    }
    return piece.start + qMin(column, piece.length);
}

void LineLayout::draw(QPainter* painter, QPointF position, qsizetype selectionStart,
                      qsizetype selectionEnd, const QTextCharFormat& selected,
                      const QRectF& clip) const {
    for (std::size_t i = 0; i < m_pieces.size(); ++i) {
        const qreal left = position.x() + pieceX(i);
        if (m_pieces.size() > 1) {
            const qreal right = position.x() + pieceX(i + 1);
            if (right < clip.left() - 1)
                continue;
            if (left > clip.right() + 1)
                break;
        }
        const Piece& piece = m_pieces[i];
        QTextLayout* layout = layoutOf(piece);
        QList<QTextLayout::FormatRange> ranges;
        const qsizetype from = qMax(selectionStart, piece.start);
        const qsizetype to = qMin(selectionEnd, piece.start + piece.length);
        if (from < to)
            ranges.append({layoutColumn(piece, from, 0),
                           layoutColumn(piece, to, 0) - layoutColumn(piece, from, 0), selected});
        layout->draw(painter, QPointF(left, position.y()), ranges, clip);
    }
}

void LineLayout::drawCursor(QPainter* painter, QPointF position, qsizetype column,
                            int preeditCursor) const {
    column = std::clamp<qsizetype>(column, 0, m_text.size());
    const std::size_t index = pieceOf(column);
    const Piece& piece = m_pieces[index];
    QTextLayout* layout = layoutOf(piece);
    if (!layout->lineCount())
        return;
    layout->drawCursor(painter, QPointF(position.x() + pieceX(index), position.y()),
                       layoutColumn(piece, column, preeditCursor), 1);
}

} // namespace orv::editor::view
