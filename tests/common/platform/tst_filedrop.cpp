/*
 * Sends synthetic drag events to a window and checks which drops reach its open callback as a path
 * and which stay text in a box. Window holds the elements and records the opened paths, mime()
 * makes the payload, and dragAndDrop() plays the drag. Opening is deferred, so a test must process
 * events after the drop before it reads the recorded paths. Further tests cover the choice of the
 * first local path, a separate window that keeps its drops, and file names whose bytes are not
 * UTF-8.
 */
#include "common/platform/filedrop.h"
#include "common/textfile/diskpath.h"
#include "tests/support/testfiles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

// Files dropped anywhere on a window go to the window; text dropped on a text box stays the
// box's own drop.
class tst_FileDrop : public QObject {
    Q_OBJECT
private slots:
    void drops_data();
    void drops();
    void firstLocalPath_data();
    void firstLocalPath();
    void otherWindowsKeepTheirDrops();
    void namesOnDisk_data();
    void namesOnDisk();
};

namespace {

// The window is declared first, so it exists when the elements are created as its children. The
// callbacks capture this, so an instance must stay where it was built.
struct Window {
    QWidget window;
    QPlainTextEdit* edit = new QPlainTextEdit(&window);
    QLineEdit* line = new QLineEdit(&window);
    QLabel* label = new QLabel(QStringLiteral("label"), &window);
    bool accepts = true;
    QStringList opened;
    orv::platform::FileDropTarget* target = nullptr;

    Window() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(line);
        layout->addWidget(label);
        // The accepts flag is read when the callback runs, so a test can still change it after
        // construction.
        target = new orv::platform::FileDropTarget(
            &window, [this] { return accepts; }, [this](const QString& p) { opened << p; });
        window.resize(400, 300);
        window.show();
    }

    // A plain text edit is a scroll area and gets its drag events on the viewport, so that is the
    // widget to send them to. An unknown name gives the window itself.
    QWidget* byName(const QString& name) {
        if (name == "edit")
            return edit->viewport();
        if (name == "line")
            return line;
        if (name == "label")
            return label;
        return &window;
    }
};

std::unique_ptr<QMimeData> mime(const QString& kind) {
    auto data = std::make_unique<QMimeData>();
    if (kind == "file") {
        data->setUrls({QUrl::fromLocalFile("/tmp/クイズ/a.orv")});
        data->setText("file:///tmp/a.orv"); // file managers offer the name as text too
    } else if (kind == "files") {
        // The web address comes first on purpose: taking simply the first URL would fail, and
        // /tmp/b.txt is the expected path.
        data->setUrls({QUrl("https://example.org/x"), QUrl::fromLocalFile("/tmp/b.txt"),
                       QUrl::fromLocalFile("/tmp/c.txt")});
    } else if (kind == "folder") {
        data->setUrls({QUrl::fromLocalFile("/tmp/folder")});
    } else if (kind == "web link") {
        data->setUrls({QUrl("https://example.org/page")});
        data->setText("https://example.org/page");
    } else {
        // Reached for the kind "text", and for a misspelt kind too.
        data->setText("moved text");
    }
    return data;
}

// Sends enter, move and drop to the widget as a drag would; returns whether the drop was
// accepted.
bool dragAndDrop(QWidget* widget, const QMimeData* data) {
    const QPoint at = widget->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &enter);
    // A refused enter or move ends the drag, so the drop is not sent to a widget that did not
    // agree to it.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &move);
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

} // namespace

void tst_FileDrop::drops_data() {
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("data");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<QString>("opened");   // empty: nothing opened
    QTest::addColumn<bool>("textDropped"); // whether the element took the drop as text

    // Six cases for each of four places, 24 rows in all.
    for (const char* on : {"edit", "line", "label", "window"}) {
        const QString where = QString::fromLatin1(on);
        // Only these two can take plain text; on the label and the bare window a text drop has to
        // be refused.
        const bool textBox = where == "edit" || where == "line";
        QTest::addRow("file on %s", on) << where << "file" << true << "/tmp/クイズ/a.orv" << false;
        QTest::addRow("first local file of several on %s", on)
            << where << "files" << true << "/tmp/b.txt" << false;
        QTest::addRow("folder on %s", on) << where << "folder" << true << "/tmp/folder" << false;
        // The payload also carries text, yet a refused file must not fall back to being inserted
        // as that text, even on a text box.
        QTest::addRow("file refused on %s", on) << where << "file" << false << "" << false;
        QTest::addRow("text on %s", on) << where << "text" << true << "" << textBox;
        // A web address is not a local file, so it is treated like text: a box takes it and
        // nothing is opened.
        QTest::addRow("web link on %s", on) << where << "web link" << true << "" << textBox;
    }
}

void tst_FileDrop::drops() {
    QFETCH(QString, on);
    QFETCH(QString, data);
    QFETCH(bool, accepts);
    QFETCH(QString, opened);
    QFETCH(bool, textDropped);

    Window w;
    w.accepts = accepts;
    // The events keep only a raw pointer to the data, so the payload has to outlive the whole
    // drag.
    const auto payload = mime(data);
    const bool accepted = dragAndDrop(w.byName(on), payload.get());
    // A drop counts as accepted exactly when it has one of the two effects; the refused file has
    // neither.
    QCOMPARE(accepted, !opened.isEmpty() || textDropped);
    // The file is opened once the drop has finished, not inside it.
    QVERIFY(w.opened.isEmpty());
    QCoreApplication::processEvents();
    // An empty column means an empty list, not a list holding one empty string.
    QCOMPARE(w.opened, opened.isEmpty() ? QStringList() : QStringList{opened});
    // A file never lands in a text box as its name; text still does.
    const QString inBox = on == "edit" ? w.edit->toPlainText() : w.line->text();
    // The boxes start empty, so dropped text must be the whole content. In the other cases both
    // boxes are checked, whichever element got the drop.
    if (textDropped)
        QCOMPARE(inBox, payload->text());
    else
        QCOMPARE(w.edit->toPlainText() + w.line->text(), QString());
}

void tst_FileDrop::firstLocalPath_data() {
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<QString>("path");
    QTest::newRow("none") << QList<QUrl>{} << QString();
    QTest::newRow("web only") << QList<QUrl>{QUrl("https://example.org/a.orv")} << QString();
    // The path must come back decoded: %20 becomes a space and the other escapes the two kanji.
    QTest::newRow("space and kanji, percent-encoded")
        << QList<QUrl>{QUrl("file:///tmp/%E5%95%8F%E9%A1%8C%20a.orv")}
        << QStringLiteral("/tmp/問題 a.orv");
    QTest::newRow("the first of two")
        << QList<QUrl>{QUrl::fromLocalFile("/a/1.orv"), QUrl::fromLocalFile("/a/2.orv")}
        << QStringLiteral("/a/1.orv");
}

void tst_FileDrop::firstLocalPath() {
    QFETCH(QList<QUrl>, urls);
    QFETCH(QString, path);
    QMimeData data;
    data.setUrls(urls);
    QCOMPARE(orv::platform::FileDropTarget::firstLocalPath(&data), path);
    // Null data is allowed and gives an empty path.
    QCOMPARE(orv::platform::FileDropTarget::firstLocalPath(nullptr), QString());
}

void tst_FileDrop::otherWindowsKeepTheirDrops() {
    Window w;
    // It has no parent, so it is outside the tree of the window that has the drop target.
    QLineEdit other; // a window of its own, say a message box's text
    other.show();
    const auto payload = mime("file");
    QVERIFY(dragAndDrop(&other, payload.get()));
    QCoreApplication::processEvents();
    QVERIFY(w.opened.isEmpty());
    QCOMPARE(other.text(), payload->text());
}

void tst_FileDrop::namesOnDisk_data() {
    // The entry's bytes under a temporary folder; a name ending in "/" is a folder.
    QTest::addColumn<QByteArray>("entry");
    const QByteArray folder = QByteArray::fromHex("8E9197BF");        // 資料 in code page 932
    const QByteArray quiz = QByteArray::fromHex("96E291E8") + ".orv"; // 問題.orv
    QTest::newRow("plain ASCII") << QByteArray("quiz.orv");
    QTest::newRow("Japanese in UTF-8") << u"都道府県 の 問題.orv"_qs.toUtf8();
    QTest::newRow("code page 932") << quiz;
    QTest::newRow("code page 932 in a code page 932 folder") << folder + "/" + quiz;
    QTest::newRow("bytes that are no character") << QByteArray::fromHex("41FDFF42") + ".orv";
    QTest::newRow("a code page 932 folder") << folder + "/";
}

// A file manager names a dropped file by its bytes, percent-encoded; the window is given a
// path that reaches that very entry.
void tst_FileDrop::namesOnDisk() {
    QFETCH(QByteArray, entry);
    const orv::testsupport::RawNamesFolder dir;
    QVERIFY(dir.isValid());
    const QByteArray& root = dir.path();
    const bool isFolder = entry.endsWith('/');
    // The closing slash only marks a folder; it is cut off so that the path names the entry
    // itself.
    const QByteArray bytes = root + "/" + (isFolder ? entry.chopped(1) : entry);
    // Creates the parent folder when the entry has one. With a root of 6 bytes, "quiz.orv" has its
    // last slash at index 6, so nothing is made; a 4-byte folder name before the file moves that
    // slash to 11. One level is all this handles.
    if (const qsizetype slash = bytes.lastIndexOf('/'); slash > root.size())
        QCOMPARE(::mkdir(bytes.left(slash).constData(), 0755), 0);
    if (isFolder) {
        QCOMPARE(::mkdir(bytes.constData(), 0755), 0);
    } else {
        // Plain system calls take the name as bytes; going through a QString could change bytes
        // that are not valid UTF-8.
        const int fd = ::open(bytes.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }

    Window w;
    QMimeData data;
    // The slash is exempt from the encoding so that the path keeps its separators. The list is set
    // as raw data, so the exact bytes reach the target without passing through a QString first.
    data.setData("text/uri-list", "file://" + bytes.toPercentEncoding("/") + "\r\n");
    QVERIFY(dragAndDrop(w.line, &data));
    QCoreApplication::processEvents();
    // Also guards the first() calls below, which need a list that is not empty.
    QCOMPARE(w.opened.size(), 1);
    // The path is a QString, so it is turned back into disk bytes and must match those the entry
    // was created with.
    QCOMPARE(orv::textfile::diskPath(w.opened.first()), bytes);
    QCOMPARE(orv::textfile::isFolderOnDisk(w.opened.first()), isFolder);
}

QTEST_MAIN(tst_FileDrop)
#include "tst_filedrop.moc"
