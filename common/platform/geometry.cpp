/*
 * Turns sizes given in twips into pixels at a widget's logical dpi and applies them, with fonts
 * and colours, to Qt widgets. Positions and sizes all pass through one rounding function, so equal
 * twips give equal pixels on the same widget. Nothing is stored here: each call reads the dpi or
 * palette afresh, so a later change of either needs a new call.
 */
#include "common/platform/geometry.h"

#include "common/platform/contrast.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPalette>

#include <cmath>

namespace orv::platform {

namespace {

// Rounds to the nearest pixel, halves away from zero: at 96 dpi a pixel is 15 twips, so 100 twips
// (6.67) give 7.
int toPixels(int twips, int dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

} // namespace

int twipsToPixelsX(const QWidget* widget, int twips) {
    return toPixels(twips, widget->logicalDpiX());
}

int twipsToPixelsY(const QWidget* widget, int twips) {
    return toPixels(twips, widget->logicalDpiY());
}

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
    // Edges are converted rather than sizes, so that elements that meet in twips meet in pixels.
    const int x = twipsToPixelsX(widget, left);
    const int y = twipsToPixelsY(widget, top);
    // At 96 dpi, neighbours at 0 and 100, each 100 twips wide, get edges 0, 7 and 13, so widths 7
    // and 6; converting the width alone would give 7 twice and overlap.
    widget->setGeometry(x, y, twipsToPixelsX(widget, left + width) - x,
                        twipsToPixelsY(widget, top + height) - y);
}

void setClientSizeTwips(QWidget* window, QWidget* clientArea, int width, int height, bool fixed) {
    const QSize client(twipsToPixelsX(window, width), twipsToPixelsY(window, height));
    QSize outer = client;
    if (auto* main = qobject_cast<QMainWindow*>(window); main && main->menuWidget()) {
        QWidget* bar = main->menuWidget();
        // A menu bar that wraps is taller in a narrow window, so its height is asked for at the
        // client's width.
        const int barHeight = bar->hasHeightForWidth() ? bar->heightForWidth(client.width())
                                                       : bar->sizeHint().height();
        outer.rheight() += barHeight;
    }
    if (clientArea && clientArea != window)
        clientArea->setMinimumSize(fixed ? client : QSize(0, 0));
    if (fixed)
        window->setFixedSize(outer);
    else
        window->resize(outer);
}

QFont makeFont(const QString& family, double points, int weight, bool italic) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

QColor systemColor(int index) {
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 0: // scroll-bar track
        return palette.color(QPalette::Button);
    case 4: // menu background
        return palette.color(QPalette::Window);
    case 14: // text of a selection
        return palette.color(QPalette::HighlightedText);
    // An invalid colour, which setColors takes as "leave unchanged".
    default:
        return {};
    }
}

void setColors(QWidget* widget, const QColor& text, const QColor& background) {
    QPalette palette = widget->palette();
    if (text.isValid()) {
        // The colour the element's text is drawn on: its own background, or the window's.
        const QColor under =
            background.isValid() ? background : palette.color(widget->backgroundRole());
        const QColor drawn = readableOn(text, under);
        for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            palette.setColor(role, drawn);
    }
    if (background.isValid()) {
        for (auto role : {QPalette::Base, QPalette::Window, QPalette::Button})
            palette.setColor(role, background);
        // Without this a plain child widget lets its parent's background show through.
        widget->setAutoFillBackground(true);
    }
    widget->setPalette(palette);
}

} // namespace orv::platform
