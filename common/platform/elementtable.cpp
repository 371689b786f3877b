/*
 * Builds a window's widgets from its element table and hands back the set of them. Each row is
 * made under its parent, named, placed and recorded in one pass; a row inside a frame looks the
 * frame up among those already made, so the frame's row has to come first. Stacking and tab order
 * wait until after the loop, because they depend on the widgets of the whole table.
 */
#include "common/platform/elementtable.h"

#include "common/platform/geometry.h"
#include "common/platform/line.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <vector>

namespace orv::platform {

namespace {

QWidget* makeStock(const Element& row, QWidget* parent) {
    const QString caption = row.caption ? QString::fromUtf8(row.caption) : QString();
    switch (row.kind) {
    case ElementKind::Label:
        return new QLabel(caption, parent);
    case ElementKind::Button:
        return new QPushButton(caption, parent);
    case ElementKind::LineEdit:
        return new QLineEdit(caption, parent);
    case ElementKind::TextBox:
        return new QPlainTextEdit(caption, parent);
    case ElementKind::Frame:
        return new QGroupBox(caption, parent);
    case ElementKind::Line:
        // The line takes its end points here, so createElements() does not place it again: left
        // 100 and width 50 run from x 100 to x 150.
        return new Line(parent, QString::fromUtf8(row.name), row.left, row.top,
                        row.left + row.width, row.top + row.height);
    case ElementKind::Own:
        break;
    }
    return nullptr;
}

} // namespace

Elements createElements(QWidget* client, std::span<const Element> table,
                        const MakeOwnElement& makeOwn) {
    Elements made;
    std::vector<std::pair<int, QWidget*>> tabbed;
    std::vector<QWidget*> beneath;
    for (const Element& row : table) {
        QWidget* parent = client;
        if (qstrcmp(row.parent, "client") != 0) {
            parent = made.find(QString::fromUtf8(row.parent));
            Q_ASSERT_X(parent, "createElements", "a row before its frame");
        }
        QWidget* w = row.kind == ElementKind::Own ? makeOwn(row, parent) : makeStock(row, parent);
        // The row's place is relative to this parent, so makeOwn has to create its widget directly
        // under it.
        Q_ASSERT_X(w && w->parentWidget() == parent, "createElements", row.name);
        w->setObjectName(QString::fromUtf8(row.name));
        if (row.kind != ElementKind::Line)
            placeTwips(w, row.left, row.top, row.width, row.height);
        if (row.accessibleName)
            w->setAccessibleName(QString::fromUtf8(row.accessibleName));
        if (row.accessibleDescription)
            w->setAccessibleDescription(QString::fromUtf8(row.accessibleDescription));
        // A place of 0 or below keeps the widget out of the tab chain built after the loop.
        if (row.tabPlace > 0)
            tabbed.emplace_back(row.tabPlace, w);
        if (row.kind == ElementKind::Label || row.kind == ElementKind::Line)
            beneath.push_back(w);
        made.add(w);
    }
    // lower() sends a widget to the very bottom of its siblings, so going backwards leaves the
    // first row lowest: for A, B, C the calls run C, B, A and the stack from the bottom is A, B,
    // C.
    std::for_each(beneath.rbegin(), beneath.rend(), [](QWidget* w) { w->lower(); });
    // Stable, so that rows with the same tab place keep their table order.
    std::stable_sort(tabbed.begin(), tabbed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each call links a widget to the one before it, first to second and then second to third.
    // With fewer than two widgets there is nothing to link.
    for (size_t i = 1; i < tabbed.size(); ++i)
        QWidget::setTabOrder(tabbed[i - 1].second, tabbed[i].second);
    return made;
}

} // namespace orv::platform
