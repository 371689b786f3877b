#include "common/platform/filedrop.h"

#include "common/textfile/diskpath.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace orv::platform {

namespace {

// The path of a file URL. The URL carries the name's bytes percent-encoded; toLocalFile()
// decodes them as UTF-8, which turns a name in other bytes (code page 932, copied from an older
// system) into replacement characters that name no file. Such a path is taken from the bytes
// as the folder panel names it (common/textfile/diskpath.h).
QString localPath(const QUrl& url) {
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (QString::fromUtf8(bytes).toUtf8() == bytes)
        return url.toLocalFile();
    QString path = textfile::pathFromDisk(bytes);
    if (!url.host().isEmpty())
        path.prepend(QStringLiteral("//") + url.host()); // as toLocalFile() gives it
    return path;
}

} // namespace

FileDropTarget::FileDropTarget(QWidget* window, std::function<bool()> acceptsNow,
                               std::function<void(const QString&)> open)
    : QObject(window), m_window(window), m_acceptsNow(std::move(acceptsNow)),
      m_open(std::move(open)) {
    // Drops on elements that take no drops of their own reach the window.
    window->setAcceptDrops(true);
    // Drag events go to the element under the pointer; only the application sees them all.
    QCoreApplication::instance()->installEventFilter(this);
}

FileDropTarget::~FileDropTarget() {
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QString FileDropTarget::firstLocalPath(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        if (const QString path = localPath(url); !path.isEmpty())
            return path;
    }
    return {};
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != m_window)
        return false;
    auto* drop = static_cast<QDropEvent*>(event);
    const QString path = firstLocalPath(drop->mimeData());
    if (path.isEmpty())
        return false; // text and the like: the element's own business
    // A file is never dropped into a text box as its name: the window takes it or nobody does.
    if (!m_acceptsNow() || !(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop) {
        QTimer::singleShot(0, this, [this, path] { m_open(path); });
    }
    return true;
}

} // namespace orv::platform
