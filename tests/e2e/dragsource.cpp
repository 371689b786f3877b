// A window that drags the files named on its command line, as a file manager does, once the
// left button is pressed in it: text/uri-list and the names as text.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>
#include <QWidget>

namespace {

class Source : public QWidget {
public:
    explicit Source(QList<QUrl> urls) : m_urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("drag source"));
        resize(120, 120);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        QStringList names;
        for (const QUrl& url : m_urls)
            names << url.toString();
        data->setText(names.join(QLatin1Char('\n')));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        // The test reads what the target answered.
        qInfo("drop: %s", done == Qt::IgnoreAction ? "refused" : "accepted");
    }

private:
    QList<QUrl> m_urls;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // From the bytes, as a file manager names files: a name that is not UTF-8 keeps its bytes,
    // percent-encoded, where arguments() and QUrl::fromLocalFile() would replace them.
    QList<QUrl> urls;
    for (int i = 1; i < argc; ++i)
        urls << QUrl::fromEncoded("file://" + QByteArray(argv[i]).toPercentEncoding("/"));
    Source source(urls);
    source.move(0, 0);
    source.show();
    return app.exec();
}
