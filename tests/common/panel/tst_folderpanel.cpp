/*
 * Works the drive, directory and file lists of a window with mouse and key events and checks how a
 * change in one reaches the others. A Panel joins them through connectFolderPanel(): picking a
 * drive moves the directory list, opening a folder moves the file list, and a folder that cannot
 * be opened raises one warning and leaves the lists where they were. initTestCase() builds a
 * shared tree; init() makes it the current folder, where a new Panel starts, and collects message
 * boxes in m_boxes, and cleanup() undoes both. The test that mounts a drive depends on kOwnMounts.
 */
#include "common/panel/folderpanel.h"
#include "common/platform/messagebox.h"
#include "common/textfile/textfile.h"
#include "tests/common/panel/readoverride.h"
#include "tests/support/skips.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::panel;

namespace {

// As root the test takes a mount namespace of its own before any thread starts, so that the
// drive it mounts and unmounts is seen by nobody else and goes with the test.
const bool kOwnMounts = [] {
    // The steps stop at the first that fails, so an ordinary user gets false without touching any
    // mount. A new namespace still passes mounts on to the one it was copied from where they are
    // shared; making everything below / private ends that. As a global's initializer this runs
    // before main().
    return ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QListWidgetItem* itemNamed(QListWidget* list, const QString& text) {
    // An exact match is needed because names in the tree contain one another: a search by part for
    // quiz.orv would also find quiz.orv.txt. A name that is not listed gives null.
    const auto found = list->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return found.isEmpty() ? nullptr : found.first();
}

QPoint centreOf(QListWidget* list, const QString& text) {
    QListWidgetItem* item = itemNamed(list, text);
    // The rectangle is in viewport coordinates, so the events must go to list->viewport(). A
    // missing name gives a point outside the viewport and not (0, 0), which QTest would take to
    // mean the middle of the widget.
    return item ? list->visualItemRect(item).center() : QPoint(-1, -1);
}

// A user's double click: press and release, then the double-click event and its release.
void doubleClick(QListWidget* list, const QString& text) {
    // The point is worked out once, before the first click, since opening a folder fills the list
    // anew and the name may then stand elsewhere or be gone.
    const QPoint at = centreOf(list, text);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Gives the result back instead of checking it, so that a QVERIFY in the caller ends the test
// itself and not just this helper.
bool touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

// The panel on a window, as both programs hold it.
struct Panel {
    // Parent of the three lists, which it deletes with itself; the pointers below are good for as
    // long as the Panel lives.
    QWidget window;
    DriveList* drives;
    DirList* dirs;
    FileList* files;

    explicit Panel(const QString& pattern) {
        auto* layout = new QVBoxLayout(&window);
        drives = new DriveList(&window);
        dirs = new DirList(&window);
        files = new FileList(&window);
        files->setPattern(pattern);
        // The casts give the braced list one element type; three different pointer types would
        // leave the loop nothing to deduce.
        for (QWidget* w : {static_cast<QWidget*>(drives), static_cast<QWidget*>(dirs),
                           static_cast<QWidget*>(files)})
            layout->addWidget(w);
        // The window handed over here is the one the tests later expect as parent of the warning
        // boxes.
        connectFolderPanel(drives, dirs, files, &window);
        window.resize(320, 600);
        window.show();
    }
};

} // namespace

class TestFolderPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startShowsTheCurrentFolderWithoutSelection();
    void dirListShowsParentChainThenSubfolders();
    void dirPathEndsWithSeparatorOnlyAtRoot_data();
    void dirPathEndsWithSeparatorOnlyAtRoot();
    void singleClickHighlightsDoubleClickOpens();
    void enterOnAFolderOpensIt();
    void driveChangeRunsBothHandlers();
    void driveThatCannotBeReadIsReportedAndNothingChanges();
    void folderThatCannotBeOpenedIsReportedAndNothingChanges_data();
    void folderThatCannotBeOpenedIsReportedAndNothingChanges();
    void fileListFollowsPatternWithoutHiddenFiles();
    void mouseSelectionRaisesClicked();
    void keyboardSelectionRaisesClicked_data();
    void keyboardSelectionRaisesClicked();
    void aChosenNameCannotBeUnchosen();
    void settingThePathKeepsSelectionOnlyForTheSameFolder_data();
    void settingThePathKeepsSelectionOnlyForTheSameFolder();
    void fileListReadsTheFolderAgainOnlyWhenItsPathIsSet();
    void namesThatAreNotUtf8AreListedOpenedAndSaved();
    void dirListSeesItsDriveGoAway();

private:
    QTemporaryDir m_tree;
    QString m_root;
    // The current folder belongs to the whole process, so it is kept here and put back after each
    // test. Otherwise the process would stay inside a tree that is about to be removed.
    QString m_startFolder;
    // Boxes reported since init() ran for the current test or data row.
    std::vector<orv::platform::MessageBoxCall> m_boxes;
};

void TestFolderPanel::initTestCase() {
    QVERIFY(m_tree.isValid());
    // The lists give back cleaned paths, so the root is cleaned too before it is compared with
    // them.
    m_root = QDir::cleanPath(m_tree.path());
    QDir d(m_root);
    for (const char* sub : {"sub", "sub/deep", "other", ".hiddendir"})
        QVERIFY(d.mkpath(QString::fromLatin1(sub)));
    // The two names under sub rely on the loop above having made that folder.
    for (const char* name : {"quiz.orv", "UPPER.ORV", "quiz.orv.txt", ".hidden.orv", "notes.txt",
                             "sub/inner.orv", "sub/inner.txt"})
        QVERIFY(touch(d.filePath(QString::fromLatin1(name))));
    m_startFolder = QDir::currentPath();
}

void TestFolderPanel::init() {
    m_boxes.clear();
    // The hook holds a pointer to this object, so cleanup() has to take it out again before the
    // object goes.
    orv::platform::setMessageBoxHook(
        [this](const orv::platform::MessageBoxCall& call) { m_boxes.push_back(call); });
    QVERIFY(QDir::setCurrent(m_root));
}

void TestFolderPanel::cleanup() {
    orv::platform::setMessageBoxHook({});
    QDir::setCurrent(m_startFolder);
}

void TestFolderPanel::startShowsTheCurrentFolderWithoutSelection() {
    Panel panel(QStringLiteral("*.orv"));
    QCOMPARE(panel.dirs->path(), m_root);
    QCOMPARE(panel.files->path(), m_root);
    QCOMPARE(texts(panel.files), (QStringList{"quiz.orv", "UPPER.ORV"}));
    QCOMPARE(panel.files->fileName(), QString());
    QVERIFY(panel.drives->count() >= 1);
    // An entry keeps its path as item data apart from the text it shows. The first one is the
    // root, whatever else is mounted.
    QCOMPARE(panel.drives->itemData(0).toString(), QStringLiteral("/"));
    QVERIFY(m_root.startsWith(panel.drives->drive()));
    QVERIFY(m_boxes.empty());
}

void TestFolderPanel::dirListShowsParentChainThenSubfolders() {
    DirList dirs;
    QSignalSpy changed(&dirs, &DirList::changed);
    QVERIFY(dirs.setPath(m_root + QStringLiteral("/sub")).ok());
    // Emitted within the call, before it returns.
    QCOMPARE(changed.count(), 1);
    QStringList expected{QStringLiteral("/")};
    // mid(1) drops the leading separator, which would otherwise split off an empty first entry. A
    // root of /tmp/x gives /, tmp, x, sub, deep.
    expected << m_root.mid(1).split('/') << QStringLiteral("sub") << QStringLiteral("deep");
    QCOMPARE(texts(&dirs), expected);
    // The opened folder is the current row, at the end of its parent chain and right above its
    // subfolders.
    QCOMPARE(dirs.currentItem()->text(), QStringLiteral("sub"));

    QVERIFY(dirs.setPath(m_root).ok());
    QCOMPARE(changed.count(), 2);
    // Only the last two rows are compared, as the chain above them depends on where the temporary
    // directory lies. .hiddendir would show up here if hidden folders were listed.
    QCOMPARE(texts(&dirs).mid(texts(&dirs).size() - 2), (QStringList{"other", "sub"}));
}

void TestFolderPanel::dirPathEndsWithSeparatorOnlyAtRoot_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << "/"
                          << "/";
    QTest::newRow("folder given with a separator") << m_root + "/sub/" << m_root + "/sub";
    // Resolved against the current folder, which init() has set to the root of the tree by the
    // time the row runs.
    QTest::newRow("relative folder") << "sub/deep" << m_root + "/sub/deep";
    QTest::newRow("parent segment") << m_root + "/sub/deep/.." << m_root + "/sub";
}

void TestFolderPanel::dirPathEndsWithSeparatorOnlyAtRoot() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    DirList dirs;
    QVERIFY(dirs.setPath(input).ok());
    QCOMPARE(dirs.path(), expected);
}

void TestFolderPanel::singleClickHighlightsDoubleClickOpens() {
    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    QSignalSpy changed(panel.dirs, &DirList::changed);

    // One click moves the current row only: the path, the file list and the count of changed
    // signals must all stay as they are until the double click.
    QTest::mouseClick(panel.dirs->viewport(), Qt::LeftButton, {}, centreOf(panel.dirs, "sub"));
    QCOMPARE(panel.dirs->currentItem()->text(), QStringLiteral("sub"));
    QCOMPARE(panel.dirs->path(), m_root);
    QCOMPARE(panel.files->path(), m_root);
    QCOMPARE(changed.count(), 0);

    doubleClick(panel.dirs, "sub");
    // The double click contains a plain click as well, yet the folder may be opened just once.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(panel.dirs->path(), m_root + "/sub");
    QCOMPARE(panel.files->path(), m_root + "/sub");
    QCOMPARE(texts(panel.files), QStringList{"inner.orv"});

    // Back up through an entry of the parent chain.
    const QString parentName = QFileInfo(m_root).fileName();
    // The root's own name is an entry of the chain above sub, so this goes up one level without a
    // special "parent" row.
    doubleClick(panel.dirs, parentName);
    QCOMPARE(panel.dirs->path(), m_root);
    QCOMPARE(texts(panel.files), (QStringList{"quiz.orv", "UPPER.ORV"}));
    QVERIFY(m_boxes.empty());
}

void TestFolderPanel::enterOnAFolderOpensIt() {
    // The braces matter: with parentheres this line would declare a function that returns a Panel.
    Panel panel{QString()};
    panel.dirs->setFocus();
    // Type-ahead moves to the folder; only Enter opens it.
    QTest::keyClick(panel.dirs, Qt::Key_O);
    QCOMPARE(panel.dirs->currentItem()->text(), QStringLiteral("other"));
    QCOMPARE(panel.dirs->path(), m_root);
    QTest::keyClick(panel.dirs, Qt::Key_End);
    QCOMPARE(panel.dirs->currentItem()->text(), QStringLiteral("sub"));
    QTest::keyClick(panel.dirs, Qt::Key_Return);
    QCOMPARE(panel.dirs->path(), m_root + "/sub");
    QCOMPARE(texts(panel.files), (QStringList{"inner.orv", "inner.txt"}));
    // After opening, the current row is sub itself with its only subfolder below it, so one step
    // down is enough.
    QTest::keyClick(panel.dirs, Qt::Key_Down);                      // to "deep"
    // Qt reports the keypad's key as Key_Enter and the main one as Key_Return, so both have to be
    // tried.
    QTest::keyClick(panel.dirs, Qt::Key_Enter, Qt::KeypadModifier); // as the keypad sends it
    QCOMPARE(panel.dirs->path(), m_root + "/sub/deep");
    QCOMPARE(panel.files->count(), 0);
}

void TestFolderPanel::driveChangeRunsBothHandlers() {
    // Starting one level down makes the later move to the root of the tree a real change, with a
    // chosen file that has to be cleared.
    QVERIFY(QDir::setCurrent(m_root + "/sub"));
    Panel panel(QStringLiteral("*.orv"));
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, "inner.orv"));
    QCOMPARE(panel.files->fileName(), QStringLiteral("inner.orv"));

    // A volume mounted at the tree's root, as the drive list would offer it.
    panel.drives->addItem(QStringLiteral("tree"), m_root);
    // The spies come after the entry is added, so that only the key press below is counted.
    QSignalSpy changed(panel.drives, &DriveList::changed);
    QSignalSpy dirChanged(panel.dirs, &DirList::changed);
    panel.drives->setFocus();
    // End goes to the last entry, the one just added, whose data is the folder to open.
    QTest::keyClick(panel.drives, Qt::Key_End);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(dirChanged.count(), 1);
    QCOMPARE(panel.drives->drive(), m_root);
    QCOMPARE(panel.dirs->path(), m_root);
    QCOMPARE(panel.files->path(), m_root);
    QCOMPARE(texts(panel.files), (QStringList{"quiz.orv", "UPPER.ORV"}));
    // The chosen name belonged to sub, so it must not outlive the move to another folder.
    QCOMPARE(panel.files->fileName(), QString());

    // Picking the drive already chosen is no change.
    QTest::keyClick(panel.drives, Qt::Key_End);
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_boxes.empty());
}

void TestFolderPanel::driveThatCannotBeReadIsReportedAndNothingChanges() {
    Panel panel(QStringLiteral("*.orv"));
    const QString before = panel.drives->drive();
    const QString missing = m_root + "/no-medium";
    panel.drives->addItem(QStringLiteral("removable"), missing);
    panel.drives->setFocus();
    QTest::keyClick(panel.drives, Qt::Key_End);

    // A single box for a single failure, although the change passes through the drive list and the
    // directory list.
    QCOMPARE(m_boxes.size(), size_t(1));
    const orv::platform::MessageBoxCall& box = m_boxes.front();
    QCOMPARE(box.style, int(orv::core::BoxWarning));
    QCOMPARE(box.parent, &panel.window);
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(missing)), qPrintable(box.text));
    QVERIFY2(box.text.contains(QStringLiteral("フォルダーが見つかりません。")),
             qPrintable(box.text));
    QCOMPARE(panel.dirs->path(), m_root);
    QCOMPARE(texts(panel.files), (QStringList{"quiz.orv", "UPPER.ORV"}));
    // The drive list goes back to the drive the directory list shows.
    QCOMPARE(panel.drives->drive(), before);
}

void TestFolderPanel::folderThatCannotBeOpenedIsReportedAndNothingChanges_data() {
    QTest::addColumn<bool>("vanishes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("vanished after it was listed")
        << true << QStringLiteral("フォルダーが見つかりません。");
    QTest::newRow("no permission") << false << QStringLiteral("アクセスが拒否されました。");
}

void TestFolderPanel::folderThatCannotBeOpenedIsReportedAndNothingChanges() {
    QFETCH(bool, vanishes);
    QFETCH(QString, reason);
    const QString name = QStringLiteral("closed");
    const QString path = m_root + '/' + name;
    QVERIFY(QDir(m_root).mkdir(name));
    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    // The panel is built while the folder can still be listed. It is closed or removed afterwards,
    // and since the list is not read again by itself, the row is still there to be double clicked.
    const QStringList shown = texts(panel.dirs);
    QVERIFY(shown.contains(name));
    if (vanishes)
        QVERIFY(QDir(m_root).rmdir(name));
    else
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // Runs on every way out, a skip or a failed check included, so the shared tree does not keep
    // the folder for later tests. Where the folder has already vanished both calls fail without
    // effect. Being declared before withoutOverride, it runs after that object has given the
    // capabilities back.
    auto restore = qScopeGuard([&] {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ExeOwner);
        QDir(m_root).rmdir(name);
    });
    WithoutReadOverride withoutOverride;
    // Only the permission row depends on the override; a vanished folder cannot be opened by root
    // either.
    if (!vanishes && ::geteuid() == 0 && !withoutOverride.active())
        ORV_SKIP_MISSING(QStringLiteral(
            "running as root without a way to drop the capability to read any folder"));
    QSignalSpy failed(panel.dirs, &DirList::failed);

    doubleClick(panel.dirs, name);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(m_boxes.size(), size_t(1));
    QCOMPARE(m_boxes.front().style, int(orv::core::BoxWarning));
    QCOMPARE(m_boxes.front().parent, &panel.window);
    QVERIFY2(m_boxes.front().text.contains(QDir::toNativeSeparators(path)),
             qPrintable(m_boxes.front().text));
    QVERIFY2(m_boxes.front().text.contains(reason), qPrintable(m_boxes.front().text));
    QCOMPARE(panel.dirs->path(), m_root);
    // The list is not even read again: a vanished folder stays in it, as it was before the
    // attempt.
    QCOMPARE(texts(panel.dirs), shown);
    QCOMPARE(texts(panel.files), (QStringList{"quiz.orv", "UPPER.ORV"}));

    // setPath from the program gives the failure back and raises nothing.
    QSignalSpy changed(panel.dirs, &DirList::changed);
    const orv::core::Status s = panel.dirs->setPath(path);
    QVERIFY(!s.ok());
    QCOMPARE(s.failure().path, path);
    // The counts are those left by the double click: one failed signal and one box. A call from
    // the program adds to neither, so its caller has to look at the returned Status.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(m_boxes.size(), size_t(1));
}

void TestFolderPanel::fileListFollowsPatternWithoutHiddenFiles() {
    FileList files;
    files.setPattern(QStringLiteral("*.orv"));
    QCOMPARE(files.pattern(), QStringLiteral("*.orv"));
    QVERIFY(files.setPath(m_root).ok());
    QCOMPARE(texts(&files), (QStringList{"quiz.orv", "UPPER.ORV"}));
    // A new pattern takes effect at once on the folder already shown, without another setPath().
    files.setPattern(QString());
    QCOMPARE(texts(&files), (QStringList{"notes.txt", "quiz.orv", "quiz.orv.txt", "UPPER.ORV"}));
    QVERIFY(files.setPath(m_root + "/other").ok());
    QCOMPARE(files.count(), 0);
    QCOMPARE(files.fileName(), QString());
}

void TestFolderPanel::mouseSelectionRaisesClicked() {
    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    QSignalSpy clicked(panel.files, &FileList::clicked);
    // Filling the list is no choice by the user, so it must not raise clicked.
    QVERIFY(panel.files->setPath(m_root).ok());
    QCOMPARE(clicked.count(), 0);

    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, "UPPER.ORV"));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(panel.files->fileName(), QStringLiteral("UPPER.ORV"));

    // Dragging with the button held does not move the selection: the pressed name is chosen.
    const QPoint below(5, panel.files->viewport()->height() - 2);
    // The point below lies two pixels above the lower edge of the viewport, under the last name.
    // The drag thus crosses another name and ends on none, and either could move the selection in
    // a plain list.
    QTest::mousePress(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, "quiz.orv"));
    QTest::mouseMove(panel.files->viewport(), centreOf(panel.files, "UPPER.ORV"));
    QTest::mouseMove(panel.files->viewport(), below);
    QTest::mouseRelease(panel.files->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(panel.files->fileName(), QStringLiteral("quiz.orv"));
    // One for UPPER.ORV and one for quiz.orv; neither the moves nor the release add any.
    QCOMPARE(clicked.count(), 2);

    // A double click is one selection: press, release, double click, release.
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, "UPPER.ORV"));
    QTest::mouseDClick(panel.files->viewport(), Qt::LeftButton, {},
                       centreOf(panel.files, "UPPER.ORV"));
    QTest::mouseRelease(panel.files->viewport(), Qt::LeftButton, {},
                        centreOf(panel.files, "UPPER.ORV"));
    QCOMPARE(panel.files->fileName(), QStringLiteral("UPPER.ORV"));
    // Only the first click changes the choice, from quiz.orv to UPPER.ORV. The double click lands
    // on a name already chosen, so the count goes from 2 to 3 and no further.
    QCOMPARE(clicked.count(), 3);

    // A click below the last name selects nothing and raises nothing.
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      QPoint(5, panel.files->viewport()->height() - 2));
    QCOMPARE(clicked.count(), 3);
    // A right click neither.
    QTest::mouseClick(panel.files->viewport(), Qt::RightButton, {},
                      centreOf(panel.files, "quiz.orv"));
    QCOMPARE(clicked.count(), 3);
    QCOMPARE(panel.files->fileName(), QStringLiteral("UPPER.ORV"));
}

void TestFolderPanel::aChosenNameCannotBeUnchosen() {
    // The player names its grade report after the chosen file: Ctrl+click and Ctrl+Space, which
    // take the selection away in a plain list, keep it here.
    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    QVERIFY(panel.files->setPath(m_root).ok());
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, "quiz.orv"));
    QCOMPARE(panel.files->fileName(), QStringLiteral("quiz.orv"));

    // In a plain list Ctrl+click on a selected row toggles it off, which would leave fileName()
    // without a name.
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(panel.files, "quiz.orv"));
    QCOMPARE(panel.files->fileName(), QStringLiteral("quiz.orv"));
    QTest::keyClick(panel.files, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(panel.files->fileName(), QStringLiteral("quiz.orv"));

    // Ctrl+click on another name chooses that one.
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      centreOf(panel.files, "UPPER.ORV"));
    QCOMPARE(panel.files->fileName(), QStringLiteral("UPPER.ORV"));
}

void TestFolderPanel::keyboardSelectionRaisesClicked_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("clicks");
    // The list starts with no name chosen, so the first Down lands on a.orv and does not step past
    // it to b.orv.
    QTest::newRow("first arrow selects the first name") << QList<int>{Qt::Key_Down} << "a.orv" << 1;
    QTest::newRow("arrows") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Down} << "c.orv" << 3;
    // Down chooses a.orv, and Up has nowhere to go: two keys, one click.
    QTest::newRow("arrow up at the top is no change")
        << QList<int>{Qt::Key_Down, Qt::Key_Up} << "a.orv" << 1;
    // Each key lands on another name, a.orv, c.orv and a.orv again, which makes three clicks.
    QTest::newRow("end, then home")
        << QList<int>{Qt::Key_Down, Qt::Key_End, Qt::Key_Home} << "a.orv" << 3;
    QTest::newRow("type-ahead") << QList<int>{Qt::Key_C} << "c.orv" << 1;
}

void TestFolderPanel::keyboardSelectionRaisesClicked() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, selected);
    QFETCH(int, clicks);
    QTemporaryDir folder;
    for (const char* name : {"a.orv", "b.orv", "c.orv"})
        QVERIFY(touch(folder.filePath(QString::fromLatin1(name))));
    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(panel.files->setPath(folder.path()).ok());
    // Placed after setPath(), so that the count holds the key presses alone.
    QSignalSpy clicked(panel.files, &FileList::clicked);
    panel.files->setFocus();
    for (int key : keys)
        QTest::keyClick(panel.files, Qt::Key(key));
    QCOMPARE(panel.files->fileName(), selected);
    QCOMPARE(clicked.count(), clicks);
}

void TestFolderPanel::settingThePathKeepsSelectionOnlyForTheSameFolder_data() {
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same folder keeps") << QStringList{m_root} << "UPPER.ORV";
    // The two spellings are compared after cleaning: sub/.. under the root is the root again, so
    // the selection stays.
    QTest::newRow("same folder written another way keeps")
        << QStringList{m_root + "/sub/.."} << "UPPER.ORV";
    QTest::newRow("another folder clears") << QStringList{m_root + "/sub"} << "";
    // The first step clears the selection for good; the name is not remembered for the folder it
    // was chosen in.
    QTest::newRow("going back does not bring it back")
        << QStringList{m_root + "/sub", m_root} << "";
}

void TestFolderPanel::settingThePathKeepsSelectionOnlyForTheSameFolder() {
    QFETCH(QStringList, paths);
    QFETCH(QString, expected);
    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, "UPPER.ORV"));
    QCOMPARE(panel.files->fileName(), QStringLiteral("UPPER.ORV"));
    QSignalSpy clicked(panel.files, &FileList::clicked);
    for (const QString& p : paths)
        QVERIFY(panel.files->setPath(p).ok());
    QCOMPARE(panel.files->fileName(), expected);
    // Clearing the selection counts as little as keeping it: clicked stands for a choice made by
    // the user, not for one that setPath() takes away.
    QCOMPARE(clicked.count(), 0);
}

void TestFolderPanel::fileListReadsTheFolderAgainOnlyWhenItsPathIsSet() {
    QTemporaryDir folder;
    QVERIFY(touch(folder.filePath("first.txt")));
    FileList files;
    QVERIFY(files.setPath(folder.path()).ok());
    QVERIFY(touch(folder.filePath("saved.txt")));
    // The new file is on the disk but not in the list, as nothing watches the folder. A program
    // that saves a file has to set the path again to show it.
    QCOMPARE(texts(&files), QStringList{"first.txt"});
    // The path is the one already set; it must still lead to a new read and not be dismissed as no
    // change.
    QVERIFY(files.setPath(folder.path()).ok());
    QCOMPARE(texts(&files), (QStringList{"first.txt", "saved.txt"}));
}

void TestFolderPanel::namesThatAreNotUtf8AreListedOpenedAndSaved() {
    // A folder and a quiz copied from an old Japanese system keep their code page 932 names.
    const orv::testsupport::RawNamesFolder tree;
    QVERIFY(tree.isValid());
    const QByteArray& root = tree.path();
    const QByteArray folder = root + "/" + QByteArray::fromHex("8E9197BF"); // 資料
    const QByteArray quizName = QByteArray::fromHex("955C96E2") + ".orv";   // 表問.orv
    const QByteArray quiz = folder + "/" + quizName;
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray old = "#title:" + QByteArray::fromHex("8E8E8CB1") + "\r\n"; // 試験
    const int fd = ::open(quiz.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    // The content goes in as code page 932 bytes like the names, so reading has to recognise the
    // encoding as well as find the file.
    QCOMPARE(::write(fd, old.constData(), size_t(old.size())), ssize_t(old.size()));
    ::close(fd);

    Panel panel(QStringLiteral("*.orv"));
    QVERIFY(QTest::qWaitForWindowExposed(&panel.window));
    QVERIFY(panel.dirs->setPath(tree.path()).ok());
    QVERIFY(texts(panel.dirs).contains(QStringLiteral("資料")));
    doubleClick(panel.dirs, QStringLiteral("資料"));
    // path() gives the decoded name and not the bytes, and the rest of the test goes on from
    // there.
    QCOMPARE(panel.dirs->path(), tree.path() + QStringLiteral("/資料"));
    QCOMPARE(texts(panel.files), QStringList{QStringLiteral("表問.orv")});
    QTest::mouseClick(panel.files->viewport(), Qt::LeftButton, {},
                      centreOf(panel.files, QStringLiteral("表問.orv")));
    QCOMPARE(panel.files->fileName(), QStringLiteral("表問.orv"));

    // Opened and saved under the bytes it has on the disk, with nothing made beside it.
    const QString path = panel.dirs->path() + '/' + panel.files->fileName();
    const orv::core::Result<QString> text = orv::textfile::ReadTextFile(path);
    // The reason is asked for only when there is a failure to take it from.
    QVERIFY2(text.ok(), qPrintable(text.ok() ? QString() : text.failure().reason));
    QCOMPARE(text.value(), QStringLiteral("#title:試験\r\n"));
    QVERIFY(orv::textfile::WriteTextFile(path, text.value()).ok());
    // The text keeps its code page 932 bytes, and writing adds one more line end after the one it
    // already had.
    QCOMPARE(orv::testsupport::readBytesOnDisk(quiz), old + "\r\n");
    // A save under the UTF-8 form of the name would leave a second entry here.
    QCOMPARE(orv::testsupport::entriesOnDisk(folder), QList<QByteArray>{quizName});
    QVERIFY(panel.files->setPath(panel.dirs->path()).ok());
    QCOMPARE(texts(panel.files), QStringList{QStringLiteral("表問.orv")});
}

void TestFolderPanel::dirListSeesItsDriveGoAway() {
    if (!kOwnMounts)
        ORV_SKIP_MISSING(
            QStringLiteral("mounting a drive needs root with a mount namespace of its own"));
    const QString mountPoint = m_root + QStringLiteral("/usb");
    QVERIFY(QDir(m_root).mkdir(QStringLiteral("usb")));
    // Covers a test that stops while the drive is still mounted. The unmount has to come first,
    // because a folder with a mount on it cannot be removed; once the test has done both itself,
    // these calls fail without effect.
    auto removeMountPoint = qScopeGuard([&] {
        ::umount2(mountPoint.toUtf8().constData(), MNT_DETACH);
        QDir(m_root).rmdir(QStringLiteral("usb"));
    });
    QCOMPARE(::mount("tmpfs", mountPoint.toUtf8().constData(), "tmpfs", 0, "size=64k"), 0);

    Panel panel(QStringLiteral("*.orv"));
    doubleClick(panel.dirs, QStringLiteral("usb"));
    QCOMPARE(panel.dirs->path(), mountPoint);
    QCOMPARE(panel.dirs->folderProblem(), QString());

    // Without MNT_DETACH the unmount is refused while something on the drive is in use, so this
    // also shows that the panel keeps nothing open there.
    QCOMPARE(::umount2(mountPoint.toUtf8().constData(), 0), 0);
    QCOMPARE(panel.dirs->folderProblem(),
             QStringLiteral("フォルダーのあるドライブが取り外されたか、接続が切れています。"
                            "ドライブを接続し直してから、フォルダーを開き直してください。"));
    // Opening the folder again takes it as it is now.
    QVERIFY(panel.dirs->setPath(mountPoint).ok());
    // setPath() takes the identity of the folder anew, so the bare mount point is now the folder
    // that was opened and no longer a sign of a missing drive.
    QCOMPARE(panel.dirs->folderProblem(), QString());
    QVERIFY(QDir(m_root).rmdir(QStringLiteral("usb")));
    // With the folder itself gone the sentence is a different one from that for a lost drive.
    QCOMPARE(panel.dirs->folderProblem(), QStringLiteral("保存先のフォルダーが見つかりません。"));
}

ORV_TEST_MAIN(TestFolderPanel)
#include "tst_folderpanel.moc"
