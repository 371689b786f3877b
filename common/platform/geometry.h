#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <utility>

namespace orv::platform {

// Twips (1/1440 inch) to pixels at the widget's logical dpi.
int twipsToPixelsX(const QWidget* widget, int twips);
int twipsToPixelsY(const QWidget* widget, int twips);

// Places a child from its parent's top left corner, in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// Creates a child element with its object name and place in twips.
template <typename W, typename... Args>
W* element(QWidget* parent, const char* name, int left, int top, int width, int height,
           Args&&... args) {
    auto* w = new W(std::forward<Args>(args)..., parent);
    w->setObjectName(QString::fromUtf8(name));
    placeTwips(w, left, top, width, height);
    return w;
}

// Gives a window's client area (its central widget for a main window) a size in twips; fixed
// makes the window not resizable.
void setClientSizeTwips(QWidget* window, QWidget* clientArea, int width, int height, bool fixed);

// A font by name, size in points (kept as given: 11.25 stays 11.25), weight and italic.
QFont makeFont(const QString& family, double points, int weight = 400, bool italic = false);

// System colours by their number: 0 scroll-bar, 4 menu, 14 selected text.
QColor systemColor(int index);

// Text and background colour of an element; an invalid colour leaves that one unchanged. A text
// colour that would be too faint on a dark background is drawn lighter (readableOn, contrast.h).
void setColors(QWidget* widget, const QColor& text, const QColor& background = QColor());

} // namespace orv::platform
