#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>

namespace orv::testsupport {

// Counts the caret's paints of a box: paints of a part of it only, since a window system's
// expose or the window's activation paints all of it.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(event)->region().boundingRect() != m_widget->rect())
            ++count;
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace orv::testsupport
