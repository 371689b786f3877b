#pragma once

#include <QString>
#include <QWidget>

namespace orv::player::window {

// A text box that is never shown and only holds a text for the program, exactly as given:
// line ends and every other character stay as they are.
class HiddenField : public QWidget {
    Q_OBJECT
public:
    explicit HiddenField(QWidget* parent = nullptr) : QWidget(parent) {
        setFocusPolicy(Qt::NoFocus);
        hide(); // an explicit hide: showing the window does not show it
    }

    const QString& text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }
    void append(QStringView piece) { m_text.append(piece); }

private:
    QString m_text;
};

} // namespace orv::player::window
