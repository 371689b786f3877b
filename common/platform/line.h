#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

namespace orv::platform {

// A line between two points of its parent, in twips, drawn beneath the other elements.
class Line : public QWidget {
    Q_OBJECT
public:
    Line(QWidget* parent, const QString& name, int x1, int y1, int x2, int y2,
         const QColor& color = QColor());

    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QPoint m_from;
    QPoint m_to;
};

} // namespace orv::platform
