#include "common/platform/line.h"

#include "common/platform/geometry.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace orv::platform {

// The widget covers the line's bounding box (at least one pixel each way); the line is drawn
// from corner to corner of it in the direction its end points give.
Line::Line(QWidget* parent, const QString& name, int x1, int y1, int x2, int y2,
           const QColor& color)
    : QWidget(parent), m_color(color) {
    setObjectName(name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    const int px1 = twipsToPixelsX(this, x1), py1 = twipsToPixelsY(this, y1);
    const int px2 = twipsToPixelsX(this, x2), py2 = twipsToPixelsY(this, y2);
    setGeometry(std::min(px1, px2), std::min(py1, py2), std::abs(px2 - px1) + 1,
                std::abs(py2 - py1) + 1);
    m_from = QPoint(px1 - x(), py1 - y());
    m_to = QPoint(px2 - x(), py2 - y());
    lower();
}

void Line::setColor(const QColor& color) {
    m_color = color;
    update();
}

void Line::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(QPen(m_color.isValid() ? m_color : palette().color(QPalette::WindowText), 1));
    painter.drawLine(m_from, m_to);
}

} // namespace orv::platform
