// A quiz given on the command line or dropped on the window loads as a click on it does.
#include "tests/player/window/playerfixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

// What a user sees of the window and what the test run keeps.
struct Seen {
    // These are copied values, not widgets, so a snapshot stays valid after its fixture is gone
    // and two windows can be compared.
    QString title, author, quiz, report, number, folder, selected;
    QStringList boxes;
    int ends = 0;
    // A new field joins this comparison by itself, but toString has to be given it by hand, or a
    // mismatch in it prints as two equal texts.
    bool operator==(const Seen&) const = default;
};

// QCOMPARE finds this overload through the namespace of its argument and prints both sides with it
// when they differ. The returned buffer is allocated by QTest::toString and freed by QtTest.
char* toString(const Seen& s) {
    return QTest::toString(QStringList{s.title, s.author, s.quiz, s.report, s.number, s.folder,
                                       s.selected, s.boxes.join(" | "), QString::number(s.ends)}
                               .join(QStringLiteral(" ; ")));
}

Seen seen(const PlayerFixture& f) {
    Seen s;
    s.title = f.find<QLineEdit>("Text2")->text();
    s.author = f.find<QLineEdit>("Text3")->text();
    s.quiz = f.find<orv::player::window::HiddenField>("Text6")->text();
    s.report = f.find<orv::player::window::HiddenField>("Text7")->text();
    s.number = f.find<QLabel>("Label3")->text();
    s.folder = f.find<orv::panel::DirList>("Dir1")->path();
    s.selected = f.find<orv::panel::FileList>("File1")->fileName();
    // A box becomes one string of the form "title: text (48)", so comparing the lists checks the
    // number, order, wording and style of the boxes at once.
    for (const auto& b : f.boxes)
        s.boxes << b.title + ": " + b.text + " (" + QString::number(b.style) + ")";
    s.ends = f.ends;
    return s;
}

// Plays the two events of a drop of one local file or folder at the centre of the widget. The
// result is false if either the enter or the drop is not accepted.
bool drop(QWidget* on, const QString& path) {
    // The events hold a plain pointer to the data, so it has to outlive both sendEvent calls.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    const QPoint at = on->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(on, &enter);
    // A real drag delivers no drop after a refused enter. Sending events by hand does not enforce
    // that, so the order is kept here.
    if (!enter.isAccepted())
        return false;
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(on, &dropped);
    QCoreApplication::processEvents(); // the file opens once the drop has finished
    return dropped.isAccepted();
}

} // namespace

// QtTest runs init before and cleanup after each data row, so a file written by one row is not
// there for the next.
class tst_PlayerOpen : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_start;

    QString quizzes() const { return m_dir->filePath(QStringLiteral("問題集")); }
    QString quiz(const QString& name) const { return quizzes() + QLatin1Char('/') + name; }

private slots:
    void initTestCase() { m_start = QDir::currentPath(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("問題集")));
        writeBytes(quiz("capitals.orv"), kWorkedExample);
        writeBytes(quiz("other.orv"), "#title:Other\r\n#teacher:Someone\r\n#1q:Q;\r\n#1a:A;\r\n");
    }
    void cleanup() {
        // The working directory is put back first, since some platforms do not remove a directory
        // that the process still stands in.
        QDir::setCurrent(m_start);
        m_dir.reset();
    }

    void sameAsAClick_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a quiz") << kWorkedExample;
        QTest::newRow("no title: the format error box, then the end")
            << QByteArray("#teacher:T\r\n#1q:Q;\r\n");
        QTest::newRow("no author") << QByteArray("#title:T\r\n#1q:Q;\r\n");
        QTest::newRow("Shift_JIS title") << QByteArray::fromHex("237469746c653a93fa967b0d0a"
                                                                "23746561636865723a54");
    }

    // From another folder, the path opens the quiz's folder and loads the quiz exactly as the
    // click there does.
    void sameAsAClick() {
        QFETCH(QByteArray, bytes);
        writeBytes(quiz("target.orv"), bytes);
        Seen clicked;
        {
            PlayerFixture f(quizzes());
            f.clickFile(QStringLiteral("target.orv"));
            clicked = seen(f);
        }
        PlayerFixture f(m_dir->path());
        // Starting one folder up shows that an equal folder in the two snapshots is the work of
        // openPath. The canonical path is needed where the temporary path runs through a symbolic
        // link.
        QCOMPARE(f.find<orv::panel::DirList>("Dir1")->path(), QDir(m_dir->path()).canonicalPath());
        f.window->openPath(quiz("target.orv"));
        QCOMPARE(seen(f), clicked);
        // Without this, a click that selected nothing would match an openPath that merely opened
        // the folder.
        QCOMPARE(clicked.selected, QStringLiteral("target.orv"));
    }

    void pathsThatAreNoQuiz_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("box");
        QTest::newRow("missing") << "gone.orv" << QStringLiteral("問題ファイルが見つかりません。");
        QTest::newRow("not .orv") << "notes.txt"
                                  << QStringLiteral(
                                         "問題ファイル（.orv）ではないので、読みこめません。");
        QTest::newRow("hidden") << ".hidden.orv"
                                << QStringLiteral(
                                       "隠しファイルは一覧に出ないので、読みこめません。");
    }

    // Nothing to click: the folder opens, the box says why nothing was loaded, nothing ends.
    void pathsThatAreNoQuiz() {
        QFETCH(QString, name);
        QFETCH(QString, box);
        // Both files have a title and an author, so loading one by mistake would show "N" or "H"
        // in Text2. The file gone.orv is not written at all.
        writeBytes(quiz("notes.txt"), "#title:N\r\n#teacher:N\r\n");
        writeBytes(quiz(".hidden.orv"), "#title:H\r\n#teacher:H\r\n");
        PlayerFixture f(m_dir->path());
        f.window->openPath(quiz(name));
        const Seen s = seen(f);
        QCOMPARE(s.folder, quizzes());
        QCOMPARE(s.title, QString());
        QCOMPARE(s.quiz, QString());
        QCOMPARE(f.boxes.size(), 1);
        QVERIFY2(f.boxes[0].text.startsWith(box), qPrintable(f.boxes[0].text));
        QVERIFY(f.boxes[0].text.contains(QDir::toNativeSeparators(quiz(name))));
        QCOMPARE(f.boxes[0].style, 48);
        QCOMPARE(f.ends, 0);
    }

    void folderOnlyOpensThePanel() {
        PlayerFixture f(m_dir->path());
        f.window->openPath(quizzes());
        QCOMPARE(f.find<orv::panel::DirList>("Dir1")->path(), quizzes());
        QCOMPARE(f.find<orv::panel::FileList>("File1")->path(), quizzes());
        QCOMPARE(f.find<orv::panel::FileList>("File1")->count(), 2);
        QCOMPARE(f.find<orv::panel::FileList>("File1")->fileName(), QString());
        QVERIFY(f.boxes.isEmpty());
    }

    void missingFolderIsReported() {
        PlayerFixture f(m_dir->path());
        // Here the folder itself does not exist, so unlike a missing file in a real folder it
        // leaves the panel where it was.
        f.window->openPath(m_dir->filePath(QStringLiteral("no such folder/a.orv")));
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.ends, 0);
        QCOMPARE(f.find<orv::panel::DirList>("Dir1")->path(), QDir(m_dir->path()).canonicalPath());
    }

    // Dropped on any element, the author's box too (which takes text drops), the file loads;
    // a second drop replaces the quiz as a second click does.
    void dropLoads() {
        PlayerFixture f(m_dir->path());
        QVERIFY(drop(f.find<QLineEdit>("Text3"), quiz("capitals.orv")));
        QCOMPARE(f.find<QLineEdit>("Text2")->text(), QStringLiteral("World capitals"));
        QCOMPARE(f.find<QLineEdit>("Text3")->text(), QStringLiteral("Geography club"));
        QVERIFY(drop(f.window.get(), quiz("other.orv")));
        QCOMPARE(f.find<QLineEdit>("Text2")->text(), QStringLiteral("Other"));
        QCOMPARE(f.find<orv::panel::FileList>("File1")->fileName(), QStringLiteral("other.orv"));
        // A scroll area receives its drops through the viewport, so that child is the target. The
        // path is a folder this time, which moves Dir1 back up from the quiz folder.
        QVERIFY(drop(f.find<QWidget>("File1")->findChild<QWidget*>("qt_scrollarea_viewport"),
                     m_dir->path()));
        QCOMPARE(f.find<orv::panel::DirList>("Dir1")->path(), QDir(m_dir->path()).canonicalPath());
        QVERIFY(f.boxes.isEmpty());
    }

    // In the middle of a test the panel is gone: a drop is refused and changes nothing.
    void noDropWhileAnswering() {
        PlayerFixture f(quizzes());
        f.clickFile(QStringLiteral("other.orv"));
        f.click("Command2");
        const Seen before = seen(f);
        QVERIFY(!drop(f.find<QLineEdit>("Text5"), quiz("capitals.orv")));
        QVERIFY(!drop(f.window.get(), quiz("capitals.orv")));
        QCOMPARE(seen(f), before);
        // Seen has no field for the answer box, so it is checked apart: a line edit takes dropped
        // text by default and could have kept the path.
        QCOMPARE(f.find<QLineEdit>("Text5")->text(), QString());
    }
};

QTEST_MAIN(tst_PlayerOpen)
#include "tst_playeropen.moc"
