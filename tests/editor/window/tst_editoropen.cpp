// A file given on the command line or dropped on the window opens as its name in the file name
// box and F2 open it.
#include "common/panel/folderpanel.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "editor/window/documentbox.h"
#include "editor/window/form1.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using orv::editor::window::Form1;
using orv::testsupport::writeBytes;

namespace {

// What a user can see of a window after an open. The defaulted operator== compares the fields
// whole, so one QCOMPARE settles whether two ways of opening end alike.
struct Seen {
    QString document, fileName, caption, folder, selected;
    QStringList boxes;
    bool operator==(const Seen&) const = default;
};

// QCOMPARE finds this overload by argument-dependent lookup and frees the returned array itself.
// Only the printed document is cut to 60 characters; two documents that differ further on still
// compare unequal but print alike.
char* toString(const Seen& s) {
    return QTest::toString(QStringList{s.document.left(60), s.fileName, s.caption, s.folder,
                                       s.selected, s.boxes.join(" | ")}
                               .join(QStringLiteral(" ; ")));
}

// Sends the events of a real drag in their order: enter, move, drop. The result is whether the
// widget accepted the drop, or false when it already refused the enter.
bool drop(QWidget* on, QMimeData* data) {
    const QPoint at = on->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(on, &enter);
    // A widget that refuses the enter gets no move and no drop, as in a real drag.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(on, &move);
    QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, {});
    QApplication::sendEvent(on, &dropped);
    QCoreApplication::processEvents(); // the file opens once the drop has finished
    return dropped.isAccepted();
}

// Carries the path both as a URL and as text, so a text box that handled the drop itself would
// type the URL. The mime data lives on the stack, which is enough because drop() also runs the
// pending events before it returns.
bool dropFile(QWidget* on, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(QUrl::fromLocalFile(path).toString());
    return drop(on, &data);
}

} // namespace

class tst_EditorOpen : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir, so the window is destroyed before its folder even without cleanup().
    std::unique_ptr<Form1> m_window;
    QList<orv::platform::MessageBoxCall> m_boxes;
    QString m_start;

    // The folder name is not ASCII, so the paths that the tests open pass through that case too.
    QString texts() const { return m_dir->filePath(QStringLiteral("文書")); }
    QString text(const QString& name) const { return texts() + QLatin1Char('/') + name; }

    template <typename T> T* child(const char* name) const {
        return m_window->findChild<T*>(QString::fromUtf8(name));
    }

    // Replaces the window. The old one goes before the list is cleared, so a box it raised while
    // closing is not counted for the new one. The folder is made current before Form1 is built,
    // because the panel starts there.
    void openWindow(const QString& folder) {
        m_window.reset();
        m_boxes.clear();
        QVERIFY(QDir::setCurrent(folder));
        m_window = std::make_unique<Form1>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Reads the elements by their object names; the boxes are those raised since the last
    // openWindow(), each with its title, text and style.
    Seen seen() const {
        Seen s;
        s.document = child<orv::editor::window::DocumentBox>("T")->text();
        s.fileName = child<QLineEdit>("fbox")->text();
        s.caption = m_window->windowTitle();
        s.folder = child<orv::panel::DirList>("Dir1")->path();
        s.selected = child<orv::panel::FileList>("File1")->fileName();
        for (const auto& b : m_boxes)
            s.boxes << b.title + ": " + b.text + " (" + QString::number(b.style) + ")";
        return s;
    }

private slots:
    // The hook captures this object, so cleanupTestCase() takes it out again while the object
    // still lives.
    void initTestCase() {
        orv::platform::setupApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        orv::platform::setMessageBoxHook(
            [this](const orv::platform::MessageBoxCall& c) { m_boxes << c; });
        m_start = QDir::currentPath();
    }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("文書")));
    }
    // Order matters: the window closes first, then the process leaves the temporary folder, and
    // only then is the folder deleted.
    void cleanup() {
        m_window.reset();
        QDir::setCurrent(m_start);
        m_dir.reset();
    }
    void cleanupTestCase() { orv::platform::setMessageBoxHook({}); }

    void sameAsF2_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // empty: the file does not exist
        QTest::newRow("Shift_JIS text") << "メモ.txt" << QByteArray::fromHex("93fa967b8cea0d0a41");
        QTest::newRow("a quiz") << "q.orv" << QByteArray("#title:T\r\n#teacher:A\r\n");
        QTest::newRow("missing: the failure box, the editor goes on empty")
            << "new.txt" << QByteArray();
    }

    // From another folder, the path opens the file's folder and the file as F2 opens it there.
    void sameAsF2() {
        // Takes one snapshot with F2's action in the file's own folder and one with openPath()
        // from the parent folder. Comparing them alone would pass if both were wrong alike, so the
        // name and the number of boxes are checked against fixed values as well.
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        if (!bytes.isEmpty())
            writeBytes(text(name), bytes);

        openWindow(texts());
        // The folder is new for each row and holds at most this one file, so row 0 is the file;
        // for the missing one there is no row to select.
        child<orv::panel::FileList>("File1")->setCurrentRow(0); // a click on it, when listed
        child<QLineEdit>("fbox")->setText(name);
        child<QAction>("open")->trigger();
        const Seen f2 = seen();

        openWindow(m_dir->path());
        m_window->openPath(text(name));
        QCOMPARE(seen(), f2);
        QCOMPARE(f2.fileName, name);
        QCOMPARE(f2.boxes.size(), bytes.isEmpty() ? 1 : 0);
    }

    void folderOnlyOpensThePanel() {
        openWindow(m_dir->path());
        m_window->openPath(texts());
        QCOMPARE(child<orv::panel::DirList>("Dir1")->path(), texts());
        QCOMPARE(child<orv::panel::FileList>("File1")->path(), texts());
        QCOMPARE(child<QLineEdit>("fbox")->text(), QString());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("カルドリン - 文書1.txt"));
        QVERIFY(m_boxes.isEmpty());
    }

    // A file dropped on the document box opens; text dropped there is the box's own drop.
    void dropOnTheDocumentBox() {
        writeBytes(text("a.txt"), "first\r\n");
        openWindow(m_dir->path());
        QWidget* box = child<orv::editor::window::DocumentBox>("T");
        // This is the object name Qt gives the viewport of a scroll area. A real drag reaches the
        // viewport, the widget under the pointer, while sendEvent() delivers only to the widget it
        // is given.
        QWidget* surface = box->findChild<QWidget*>("qt_scrollarea_viewport");
        QWidget* target = surface ? surface : box;
        QVERIFY(dropFile(target, text("a.txt")));
        QCOMPARE(child<orv::editor::window::DocumentBox>("T")->text(), QStringLiteral("first\r\n"));
        QCOMPARE(child<QLineEdit>("fbox")->text(), QStringLiteral("a.txt"));
        QCOMPARE(m_window->windowTitle(), QStringLiteral("カルドリン - a.txt"));

        QMimeData words;
        words.setText(QStringLiteral("dropped"));
        QVERIFY(drop(target, &words));
        // Only contains(), because where the word lands depends on the drop point in the middle of
        // the box.
        QVERIFY(child<orv::editor::window::DocumentBox>("T")->text().contains(
            QStringLiteral("dropped")));
        QCOMPARE(child<QLineEdit>("fbox")->text(), QStringLiteral("a.txt"));
        QVERIFY(m_boxes.isEmpty());
    }

    // Dropped on the file name box the file opens; its name is not typed into the box.
    void dropOnTheFileNameBox() {
        writeBytes(text("b.txt"), "bee");
        openWindow(m_dir->path());
        QVERIFY(dropFile(child<QLineEdit>("fbox"), text("b.txt")));
        QCOMPARE(child<QLineEdit>("fbox")->text(), QStringLiteral("b.txt"));
        // The file has no line end after its last line and the document shows one; "first\r\n"
        // above already had its own and gets no second.
        QCOMPARE(child<orv::editor::window::DocumentBox>("T")->text(), QStringLiteral("bee\r\n"));
        // Here the target is the window itself and the path a folder, which the panel must then
        // show. The expected path is the canonical one, with symbolic links resolved.
        QVERIFY(dropFile(m_window.get(), m_dir->path()));
        QCOMPARE(child<orv::panel::DirList>("Dir1")->path(), QDir(m_dir->path()).canonicalPath());
    }
};

QTEST_MAIN(tst_EditorOpen)
#include "tst_editoropen.moc"
