#include "editor/window/answering.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <system_error>
#include <thread>

namespace orv::editor::window {

namespace {

// Holds back the user's input to every object, and a close of the window, while it lives.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget* window) : m_window(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override { QCoreApplication::instance()->removeEventFilter(this); }

    bool closeAsked() const { return m_closeAsked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            event->ignore();
            return true;
        case QEvent::Close:
            if (watched == m_window) {
                m_closeAsked = true;
                event->ignore();
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    QWidget* m_window;
    bool m_closeAsked = false;
};

} // namespace

orv::core::Status runAnswering(QWidget* window, const std::function<orv::core::Status()>& work) {
    std::optional<orv::core::Status> result;
    bool closeAsked = false;
    {
        const InputHold hold(window);
        QEventLoop loop;
        std::thread worker;
        try {
            worker = std::thread([&] {
                result = work();
                // Queued: it ends the loop once the loop runs, however soon the work ended.
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            });
        } catch (const std::system_error&) {
            // A limit on processes or memory refuses a thread: the work is done here, the
            // window waiting as it would for any command.
            result = work();
        }
        if (worker.joinable()) {
            loop.exec(QEventLoop::ExcludeUserInputEvents);
            worker.join();
        }
        closeAsked = hold.closeAsked();
    }
    if (closeAsked && window)
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    return *result;
}

} // namespace orv::editor::window
