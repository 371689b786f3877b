#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>

namespace orv::platform {

// What a row of a window's element table makes. A window makes its Own elements itself (the
// folder panel's lists, the document box, hidden fields); the others are Qt's stock widgets.
enum class ElementKind {
    Label,    // QLabel; the caption is its text
    Button,   // QPushButton; the caption is its text
    LineEdit, // QLineEdit; the caption is its first text
    TextBox,  // QPlainTextEdit; the caption is its first text
    Frame,    // QGroupBox; the caption is its title, and rows may lie in it
    Line,     // Line from (left, top) to (left + width, top + height)
    Own,
};

// One element of a window as its form places it. A window's table lists every element once,
// each frame before the rows that lie in it; the window creates its elements from the table
// and its tests read their places, texts and tab order from the same table.
struct Element {
    const char* name;   // the object name, as the form names the element
    const char* parent; // "client" (the window's client area) or the name of a Frame row
    ElementKind kind;
    int left, top, width, height; // twips in the parent
    const char* caption = nullptr;
    const char* accessibleName = nullptr;
    const char* accessibleDescription = nullptr;
    int tabPlace = 0; // 1, 2, … its place in the tab order; 0 never takes the focus by Tab
};

// The size of a window's client area in twips, as its form gives it.
struct ClientSize {
    int width, height;
};

// The elements a table made, by object name.
class Elements {
public:
    template <typename W> W* get(const char* name) const {
        auto* w = qobject_cast<W*>(m_byName.value(QString::fromUtf8(name)));
        Q_ASSERT_X(w, "Elements::get", name);
        return w;
    }
    void add(QWidget* widget) { m_byName.insert(widget->objectName(), widget); }
    QWidget* find(const QString& name) const { return m_byName.value(name); }

private:
    QHash<QString, QWidget*> m_byName;
};

using MakeOwnElement = std::function<QWidget*(const Element& row, QWidget* parent)>;

// Creates every row's element in table order under client (or under its frame), places it in
// twips, gives it its caption, accessible name and description, and sets the tab order from
// the rows' places. Labels and lines lie beneath the other elements, the earlier rows deeper.
// makeOwn creates the Own rows; their name, place and texts are set here as for the others.
Elements createElements(QWidget* client, std::span<const Element> table,
                        const MakeOwnElement& makeOwn);

} // namespace orv::platform
