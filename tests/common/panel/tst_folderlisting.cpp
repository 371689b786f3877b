/*
 * Checks what a folder listing returns, how a path that cannot be listed fails, and how a folder
 * or drive that has gone since it was opened is noticed. initTestCase() builds one tree under
 * m_root that the tests share; those that need a folder in a special state add their own to it or
 * use a separate one. Slots run in the order they are declared, and unreadableFolderFails() leaves
 * its folder in the tree, so the exact comparison of subfolders has to come before it. Cleaning a
 * path and splitting it into its parents are tested on strings alone.
 */
#include "common/codec/cp932.h"
#include "common/panel/folderlisting.h"
#include "tests/common/panel/readoverride.h"
#include "tests/support/skips.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::panel;

namespace {

// Opening for writing creates an empty file. A failure is recorded for the running test, but
// QVERIFY2 returns from this function only and the caller goes on.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

class TestFolderListing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void listFilesMatchesPatternIgnoringCase_data();
    void listFilesMatchesPatternIgnoringCase();
    void listSubfoldersLeavesOutHiddenAndFiles();
    void failuresNameThePathAndTheSystemReason_data();
    void failuresNameThePathAndTheSystemReason();
    void unreadableFolderFails();
    void listsNamesAsTheyAreOnDisk();
    void folderProblemSeesAFolderGone();
    void folderProblemSeesADriveThatWentAway();
    void normalizeFolderPath_data();
    void normalizeFolderPath();
    void parentChainRunsFromTheRoot_data();
    void parentChainRunsFromTheRoot();

private:
    QTemporaryDir m_tree;
    QString m_root;
};

void TestFolderListing::initTestCase() {
    QVERIFY(m_tree.isValid());
    m_root = m_tree.path();
    QDir d(m_root);
    // By byte value Beta would come before alpha, so the expected order alpha, Beta, sub shows
    // sorting that ignores case.
    for (const char* sub : {"sub", "Beta", "alpha", ".hidden"})
        QVERIFY(d.mkdir(QString::fromLatin1(sub)));
    // Near misses for *.orv: quiz.orv.txt only contains the ending, b.orvx goes on after it, and
    // .secret.orv matches but is hidden.
    for (const char* name : {"quiz.orv", "UPPER.ORV", "Mixed.Orv", "quiz.orv.txt", "notes.txt",
                             ".secret.orv", "a1.txt", "ab.txt", "b.orvx"})
        touch(d.filePath(QString::fromLatin1(name)));
    touch(d.filePath(QStringLiteral("日本語.orv")));
}

void TestFolderListing::listFilesMatchesPatternIgnoringCase_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("orv in any case, no report, no dot file")
        << "*.orv" << QStringList{"Mixed.Orv", "quiz.orv", "UPPER.ORV", "日本語.orv"};
    QTest::newRow("pattern in upper case")
        << "*.ORV" << QStringList{"Mixed.Orv", "quiz.orv", "UPPER.ORV", "日本語.orv"};
    QTest::newRow("question mark is one character") << "a?.txt" << QStringList{"a1.txt", "ab.txt"};
    QTest::newRow("no pattern lists every file but hidden ones")
        << "" << QStringList{"a1.txt",   "ab.txt",       "b.orvx",    "Mixed.Orv", "notes.txt",
                             "quiz.orv", "quiz.orv.txt", "UPPER.ORV", "日本語.orv"};
    // No match is a success with an empty list, as names.ok() is checked for this row too.
    QTest::newRow("nothing matches") << "*.doc" << QStringList{};
}

void TestFolderListing::listFilesMatchesPatternIgnoringCase() {
    QFETCH(QString, pattern);
    QFETCH(QStringList, expected);
    const auto names = listFiles(m_root, pattern);
    QVERIFY(names.ok());
    QCOMPARE(names.value(), expected);
}

void TestFolderListing::listSubfoldersLeavesOutHiddenAndFiles() {
    const auto names = listSubfolders(m_root);
    QVERIFY(names.ok());
    QCOMPARE(names.value(), (QStringList{"alpha", "Beta", "sub"}));
}

void TestFolderListing::failuresNameThePathAndTheSystemReason_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "gone" << QStringLiteral("フォルダーが見つかりません。");
    QTest::newRow("a file, not a folder")
        << "notes.txt" << QStringLiteral("フォルダーではないものが指定されています。");
}

void TestFolderListing::failuresNameThePathAndTheSystemReason() {
    QFETCH(QString, relative);
    QFETCH(QString, reason);
    const QString path = m_root + '/' + relative;
    const auto files = listFiles(path, QStringLiteral("*.orv"));
    QVERIFY(!files.ok());
    QCOMPARE(files.failure().path, path);
    QVERIFY(!files.failure().what.isEmpty());
    QCOMPARE(files.failure().reason, reason);
    const auto dirs = listSubfolders(path);
    QVERIFY(!dirs.ok());
    QCOMPARE(dirs.failure().path, path);
    QCOMPARE(dirs.failure().reason, files.failure().reason);
}

void TestFolderListing::unreadableFolderFails() {
    const QString path = m_root + QStringLiteral("/locked");
    QVERIFY(QDir(m_root).mkdir(QStringLiteral("locked")));
    // Write permission alone keeps the owner from listing the folder, but not root, which is why
    // the override is dropped next.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    WithoutReadOverride withoutOverride;
    if (::geteuid() == 0 && !withoutOverride.active())
        ORV_SKIP_MISSING(QStringLiteral(
            "running as root without a way to drop the capability to read any folder"));
    const auto files = listFiles(path, QString());
    const auto dirs = listSubfolders(path);
    // Permissions go back before the checks, since a failed QVERIFY returns at once and would
    // leave the folder closed. Changing them depends on ownership, so it works while the override
    // is still dropped.
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!files.ok());
    QCOMPARE(files.failure().path, path);
    QCOMPARE(files.failure().reason, QStringLiteral("アクセスが拒否されました。"));
    QVERIFY(!dirs.ok());
    QCOMPARE(dirs.failure().reason, QStringLiteral("アクセスが拒否されました。"));
}

void TestFolderListing::listsNamesAsTheyAreOnDisk() {
    // Names in code page 932 bytes, as an old Japanese system writes them, beside links and
    // system files.
    const orv::testsupport::RawNamesFolder tree;
    QVERIFY(tree.isValid());
    const QByteArray& root = tree.path();
    const QByteArray quiz = root + "/" + QByteArray::fromHex("96E291E8") + ".orv"; // 問題.orv
    const QByteArray folder = root + "/" + QByteArray::fromHex("8E9197BF");        // 資料
    const QByteArray odd = root + "/" + QByteArray::fromHex("41FD") + ".orv";      // a lone FD
    // Plain system calls take the bytes as they are; a QFile would encode its QString name anew
    // and could not be relied on to produce them.
    for (const QByteArray& file : {quiz, odd}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    // From here on come entries whose name or kind misleads: a folder and a pipe that end in .orv,
    // links to a file and to a folder, and a link to nothing. Links are sorted by their target, so
    // link.orv counts as a file and "link to folder" as a folder; the pipe and the broken link
    // appear in neither list.
    QCOMPARE(::mkdir((root + "/folder.orv").constData(), 0755), 0);
    QCOMPARE(::mkfifo((root + "/pipe.orv").constData(), 0644), 0);
    QCOMPARE(::symlink(quiz.constData(), (root + "/link.orv").constData()), 0);
    QCOMPARE(::symlink(folder.constData(), (root + "/link to folder").constData()), 0);
    QCOMPARE(::symlink("nowhere", (root + "/broken.orv").constData()), 0);

    const auto files = listFiles(QFile::decodeName(root), QStringLiteral("*.orv"));
    QVERIFY(files.ok());
    // The escape ends at the dot, which is no hex digit, so the literal is A, the byte FD and
    // .orv, the same bytes as in odd.
    QCOMPARE(files.value(), (QStringList{orv::codec::decode("A\xFD.orv"), "link.orv", "問題.orv"}));
    const auto folders = listSubfolders(QFile::decodeName(root));
    QVERIFY(folders.ok());
    QCOMPARE(folders.value(), (QStringList{"folder.orv", "link to folder", "資料"}));
    // The decoded name has to lead back to the bytes on the disk, or this folder could be listed
    // but not entered.
    QVERIFY(listFiles(QFile::decodeName(root) + QStringLiteral("/資料"), QString()).ok());
}

void TestFolderListing::folderProblemSeesAFolderGone() {
    const QString path = m_root + QStringLiteral("/soon gone");
    QVERIFY(QDir(m_root).mkdir(QStringLiteral("soon gone")));
    const FolderIdentity opened = identifyFolder(path);
    QVERIFY(opened.known);
    QCOMPARE(folderProblem(path, opened), QString());
    QVERIFY(QDir(m_root).rmdir(QStringLiteral("soon gone")));
    QCOMPARE(folderProblem(path, opened), QStringLiteral("保存先のフォルダーが見つかりません。"));
}

void TestFolderListing::folderProblemSeesADriveThatWentAway() {
    // A drive mounted on a folder, opened there, then unmounted: the bare mount point is left,
    // on the disk that holds its parent.
    const QString mountPoint = m_root + QStringLiteral("/drive");
    QVERIFY(QDir(m_root).mkdir(QStringLiteral("drive")));
    const SmallDiskRun run = smalldisk::run(mountPoint, 1024 * 1024, [](const QString& folder) {
        // The path still names a folder after the unmount, so a check for existence would pass;
        // only a comparison with the identity taken here can tell.
        const FolderIdentity opened = identifyFolder(folder);
        const QString mounted = folderProblem(folder, opened);
        // MNT_DETACH takes the mount out of the tree at once, even if something still has it open.
        if (::umount2(folder.toUtf8().constData(), MNT_DETACH) != 0)
            return QByteArray("umount failed");
        // The callback hands both findings back as one string: the state before the unmount, a
        // bar, then the sentence given after it. The checks follow outside.
        return (mounted.isEmpty() ? QByteArray("still there|") : QByteArray("wrong|")) +
               folderProblem(folder, opened).toUtf8();
    });
    if (!run.skipped.isEmpty())
        ORV_SKIP_MISSING(QStringLiteral("no drive to mount: ") + run.skipped);
    QCOMPARE(
        QString::fromUtf8(run.output),
        QStringLiteral("still there|フォルダーのあるドライブが取り外されたか、接続が切れています。"
                       "ドライブを接続し直してから、フォルダーを開き直してください。"));
}

void TestFolderListing::normalizeFolderPath_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root stays with its separator") << "/"
                                                   << "/";
    QTest::newRow("trailing separator goes") << "/usr/"
                                             << "/usr";
    QTest::newRow("dot segments and doubled separators") << "/usr//./lib/../bin"
                                                         << "/usr/bin";
    QTest::newRow("relative to the current folder")
        << "x/y" << QDir::cleanPath(QDir::currentPath() + "/x/y");
}

void TestFolderListing::normalizeFolderPath() {
    QFETCH(QString, input);
    QFETCH(QString, expected);
    // The qualified name is needed: inside the class, the test of the same name hides the
    // function.
    QCOMPARE(orv::panel::normalizeFolderPath(input), expected);
}

void TestFolderListing::parentChainRunsFromTheRoot_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("root alone") << "/" << QStringList{"/"};
    QTest::newRow("one level") << "/usr" << QStringList{"/", "/usr"};
    // Entries are whole paths from the root down, with the path itself last; a space does not part
    // them.
    QTest::newRow("three levels") << "/a/b c/d" << QStringList{"/", "/a", "/a/b c", "/a/b c/d"};
}

void TestFolderListing::parentChainRunsFromTheRoot() {
    QFETCH(QString, path);
    QFETCH(QStringList, expected);
    QCOMPARE(parentChain(path), expected);
}

ORV_TEST_APPLESS_MAIN(TestFolderListing)
#include "tst_folderlisting.moc"
