#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

namespace orv::platform {

// Takes files and folders dropped anywhere on a window, also on an element that takes drops of
// its own (a text box), and leaves every other drop, such as text dragged inside a text box,
// to the element under the pointer. A drop of several files takes the first.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    // acceptsNow: whether the window takes a file at this moment. open runs with the dropped
    // file's or folder's path after the drop has finished, so that a message box it shows does
    // not hold up the program the file was dragged from.
    FileDropTarget(QWidget* window, std::function<bool()> acceptsNow,
                   std::function<void(const QString&)> open);
    ~FileDropTarget() override;

    // The path of the first local file or folder that the data names, empty when none.
    static QString firstLocalPath(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<bool()> m_acceptsNow;
    std::function<void(const QString&)> m_open;
};

} // namespace orv::platform
