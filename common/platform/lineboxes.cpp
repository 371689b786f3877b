#include "common/platform/lineboxes.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

#include <limits>

namespace orv::platform {

namespace {

// Stops the caret's blink while a long one-line box has the focus, and brings it back. One for
// the application, as the caret flash time is the application's.
class LineBoxRest : public QObject {
public:
    static LineBoxRest& instance() {
        static auto* rest = new LineBoxRest(qApp);
        return *rest;
    }

    void watch(QLineEdit* box) {
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] {
            if (box->hasFocus())
                follow(box);
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Before the box's own handler, which starts or stops its caret's blink.
        if (event->type() == QEvent::FocusIn)
            follow(static_cast<QLineEdit*>(watched));
        else if (event->type() == QEvent::FocusOut && watched == m_resting)
            resume();
        return false;
    }

private:
    explicit LineBoxRest(QObject* parent) : QObject(parent) {}

    void follow(QLineEdit* box) {
        if (box->text().size() > kLongLineBoxText)
            rest(box);
        else if (box == m_resting)
            resume();
    }

    void rest(QLineEdit* box) {
        if (!m_resting) {
            m_flashTime = QApplication::cursorFlashTime();
            QApplication::setCursorFlashTime(0);
        }
        m_resting = box;
    }

    void resume() {
        if (!m_resting)
            return;
        m_resting = nullptr;
        QApplication::setCursorFlashTime(m_flashTime);
    }

    QPointer<QLineEdit> m_resting;
    int m_flashTime = 0;
};

} // namespace

void prepareLineBoxes(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        box->setMaxLength(std::numeric_limits<int>::max());
        LineBoxRest::instance().watch(box);
    }
}

} // namespace orv::platform
