// The system calls under WriteTextFile, seen and failed through the file layer's step hook: the
// order that makes a write last, faults that no file system gives on demand, the copy of the
// old bytes of a file written in place, and the temporaries of interrupted writes.
#include "common/codec/cp932.h"
#include "common/textfile/fileio.h"
#include "common/textfile/originals.h"
#include "common/textfile/textfile.h"
#include "tests/support/skips.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orv::textfile;
using namespace Qt::StringLiterals;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;
using Step = orv::textfile::detail::Step;
using StepCall = orv::textfile::detail::StepCall;

namespace {

// Gives the path as the file system's bytes. The system calls in these tests take that form, and
// StepCall::path is compared with it.
QByteArray disk(const QString& path) {
    return QFile::encodeName(path);
}

// Hidden and system entries are listed too, so a dot-named temporary or a broken link cannot
// escape the checks. A folder that does not exist gives an empty list, the same as an empty one.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Sets the hook for one scope; every step offered is recorded.
class Steps {
public:
    // The fault function answers 0 to let a step go on, or the errno the step is to fail with. Its
    // count starts at 1, because the call is recorded before the function is asked.
    explicit Steps(std::function<int(const StepCall&, int count)> fault = {})
        : m_fault(std::move(fault)) {
        // The hook holds a pointer to this object, which is why copying is deleted.
        detail::setStepHook([this](const StepCall& call) {
            m_calls.append(call);
            return m_fault ? m_fault(call, int(m_calls.size())) : 0;
        });
    }
    // Takes the hook away while the members it uses still live, also when a failed check returns
    // early from the test.
    ~Steps() { detail::setStepHook({}); }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    const QList<StepCall>& calls() const { return m_calls; }
    // The index of the first step of that kind on that path after `from`, or -1.
    qsizetype find(Step step, const QByteArray& path = {}, qsizetype from = 0) const {
        // An empty path matches a step on any path, for files whose names the writer picks itself.
        // The step at `from` is looked at as well.
        for (qsizetype i = from; i < m_calls.size(); ++i)
            if (m_calls[i].step == step && (path.isEmpty() || m_calls[i].path == path))
                return i;
        // As -1 lies below every real index, an order check such as `sync > lastWrite` fails when
        // the later step is missing.
        return -1;
    }
    // Unlike find, this has no wildcard: the path must match exactly. It walks backwards, so a
    // file written in several pieces gives its last piece.
    qsizetype findLast(Step step, const QByteArray& path) const {
        for (qsizetype i = m_calls.size() - 1; i >= 0; --i)
            if (m_calls[i].step == step && m_calls[i].path == path)
                return i;
        return -1;
    }

private:
    std::function<int(const StepCall&, int)> m_fault;
    QList<StepCall> m_calls;
};

// Gives a file a second name, so that it can only be written in place.
bool secondLink(const QString& file) {
    // A rename onto one name would leave the other name on the old contents. Fails if the ".link"
    // name is already taken.
    return ::link(disk(file).constData(), disk(file + u".link"_s).constData()) == 0;
}

// Sets the file's times back by that many seconds.
bool age(const QString& file, int seconds) {
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    times[1] = times[0];
    // Without AT_SYMLINK_NOFOLLOW a symbolic link's target would be aged and the link itself would
    // stay fresh.
    return ::utimensat(AT_FDCWD, disk(file).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace

// Each test works with two temporary folders: m_dir holds the files written, m_state the folder
// for copies of old bytes. Tests follow the writer either in this process through Steps, or in a
// forked child that stops at a chosen step.
class TestWriteSteps : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void replacedFileIsSyncedBeforeItIsNamed_data();
    void replacedFileIsSyncedBeforeItIsNamed();
    void inPlaceKeepsTheOldBytesUntilTheNewAreSynced();
    void faultsLeaveTheOldFile_data();
    void faultsLeaveTheOldFile();
    void failedRestoreKeepsTheCopyAndSaysWhere();
    void noCopyNoWriteInPlace_data();
    void noCopyNoWriteInPlace();
    void copyOnAFullStateFolder();
    void interruptedWritesLeaveNoTemporary_data();
    void interruptedWritesLeaveNoTemporary();
    void leftCopyIsToldOnce();
    void staleTemporariesGo_data();
    void staleTemporariesGo();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // This is a path inside m_state that init does not create, so a write in place starts without
    // the folder unless the test makes it.
    QString originals() const { return m_state->filePath(u"inplace"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_state;
};

// Qt Test runs this before each data row, not just each function. Assigning new pointers deletes
// the previous folders with their contents.
void TestWriteSteps::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_state->isValid());
    // The setting outlives a test, so it is set again here after tests that point it elsewhere or
    // clear it.
    setOriginalsFolder(originals());
}

// Covers hooks set without a Steps object. Clearing a hook that Steps has already cleared changes
// nothing.
void TestWriteSteps::cleanup() {
    detail::setStepHook({});
}

void TestWriteSteps::replacedFileIsSyncedBeforeItIsNamed_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("unnamed"); // the file system makes unnamed files
    QTest::newRow("new file, unnamed") << false << true;
    QTest::newRow("replacing, unnamed") << true << true;
    QTest::newRow("new file, named temporary") << false << false;
    QTest::newRow("replacing, named temporary") << true << false;
}

void TestWriteSteps::replacedFileIsSyncedBeforeItIsNamed() {
    QFETCH(bool, exists);
    QFETCH(bool, unnamed);
    const QString file = path(u"doc.txt"_s);
    if (exists)
        writeBytes(file, "old"_ba);
    // This character takes two bytes in CP932, so the file gets 204,800 bytes of text and two for
    // the line end.
    const QString text(100 * 1024, u'\u3042'); // more than one piece
    // Refusing the unnamed file as an unsupporting file system would pushes the writer to its
    // named temporary. The other rows need a temporary folder whose file system really makes
    // unnamed files.
    Steps steps([&](const StepCall& call, int) {
        return !unnamed && call.step == Step::CreateUnnamed ? EOPNOTSUPP : 0;
    });
    QVERIFY(WriteTextFile(file, text).ok());
    QCOMPARE(readBytes(file), orv::codec::encode(text) + "\r\n");
    // A named temporary that outlived the save would show up here as a second entry.
    QCOMPARE(entries(m_dir->path()), QStringList{u"doc.txt"_s});

    const QByteArray target = disk(file);
    // Steps on the new bytes carry the path of the file being saved, even while those bytes are
    // still in a temporary.
    const qsizetype lastWrite = steps.findLast(Step::Write, target);
    const qsizetype sync = steps.find(Step::SyncFile, target);
    // The name arrives by a link straight to it, or by a rename of a temporary.
    qsizetype named = steps.find(Step::Rename, target);
    if (named < 0)
        named = steps.find(Step::Link, target);
    // Checked first, because with -1 here the next comparison would hold for a sync without any
    // write.
    QVERIFY(lastWrite >= 0);
    QVERIFY2(sync > lastWrite, "the new file's bytes are synced after its last write");
    QVERIFY2(named > sync, "and before it takes the file's name");
    // The search starts at the naming step, so a folder sync made earlier does not count.
    QVERIFY2(steps.find(Step::SyncFolder, disk(m_dir->path()), named) > named,
             "the folder is synced after the name is there");
    QCOMPARE(steps.find(Step::CreateNamed) >= 0, !unnamed);
}

void TestWriteSteps::inPlaceKeepsTheOldBytesUntilTheNewAreSynced() {
    const QString file = path(u"doc.txt"_s);
    const QByteArray old(300 * 1024, 'o');
    writeBytes(file, old);
    QVERIFY(secondLink(file));
    Steps steps;
    QVERIFY(WriteTextFile(file, u"new"_s).ok());
    // Reading through the second name shows that the shared file itself was rewritten, not
    // replaced under one of its names.
    QCOMPARE(readBytes(file + u".link"_s), "new\r\n"_ba);

    const QByteArray target = disk(file);
    // The copy's name is the writer's choice, so the step is found by kind alone and its path then
    // serves to follow the copy.
    const qsizetype copied = steps.find(Step::CopyOriginal);
    QVERIFY(copied >= 0);
    const QByteArray copy = steps.calls()[copied].path;
    QVERIFY(copy.startsWith(disk(originals()) + '/'));
    // Each search starts where the previous one ended, so the steps are found in the order they
    // must happen.
    const qsizetype copySynced = steps.find(Step::SyncFile, copy, copied);
    const qsizetype copyNamed = steps.find(Step::Link, copy, copySynced);
    const qsizetype folderSynced = steps.find(Step::SyncFolder, disk(originals()), copyNamed);
    const qsizetype firstWrite = steps.find(Step::Write, target);
    const qsizetype targetSynced = steps.findLast(Step::SyncFile, target);
    const qsizetype removed = steps.find(Step::Remove, copy);
    QVERIFY2(copySynced > copied && copyNamed > copySynced && folderSynced > copyNamed,
             "the copy is whole, synced and named, and its folder synced");
    // Reserving room counts as touching the file, since it can change its size. It must therefore
    // wait for the copy just as the first write does.
    QVERIFY2(steps.find(Step::Reserve, target) > folderSynced && firstWrite > folderSynced,
             "before the old file is touched");
    QVERIFY2(targetSynced > firstWrite && removed > targetSynced,
             "the copy goes only once the new bytes are synced");
    QCOMPARE(entries(originals()), QStringList());
}

// The reservation fault has a row only for writing in place, where the file being grown is the one
// that holds the old bytes.
void TestWriteSteps::faultsLeaveTheOldFile_data() {
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("fault"); // 0 reservation grows, 1 EIO midway, 2 fsync fails
    QTest::addColumn<QString>("reason");

    const QString full = u"ディスクの空き容量が足りません。"_s;
    const QString io = u"ディスクの読み書き中にエラーが発生しました。"_s;
    QTest::newRow("in place: reservation grows the file, then fails") << true << 0 << full;
    QTest::newRow("in place: EIO midway") << true << 1 << io;
    QTest::newRow("in place: fsync fails") << true << 2 << io;
    QTest::newRow("replacing: EIO midway") << false << 1 << io;
    QTest::newRow("replacing: fsync fails") << false << 2 << io;
}

void TestWriteSteps::faultsLeaveTheOldFile() {
    QFETCH(bool, inPlace);
    QFETCH(int, fault);
    QFETCH(QString, reason);
    const QString file = path(u"doc.txt"_s);
    QByteArray old;
    // Numbered lines make a piece restored at the wrong offset visible, which a run of one letter
    // would hide. The total is 73,890 bytes, well short of the 204,802 bytes of the new text.
    for (int i = 0; i < 5000; ++i)
        old += "old line " + QByteArray::number(i) + "\r\n";
    writeBytes(file, old);
    if (inPlace)
        QVERIFY(secondLink(file));
    const QByteArray target = disk(file);
    bool failedOnce = false;
    Steps steps([&](const StepCall& call, int) {
        // The fault strikes once. Writing the old bytes back goes through the same hook on the
        // same path and has to succeed.
        if (failedOnce || call.path != target)
            return 0;
        if (fault == 0 && call.step == Step::Reserve) {
            // As ext4 or the library's zero-writing fallback: part of the room is made.
            failedOnce = true;
            // For a reservation of all 204,802 bytes this makes the file 102,401 bytes long, more
            // than the old 73,890, so the writer has to cut it back. If ftruncate itself fails,
            // its own error is passed on.
            return ::ftruncate(call.fd, off_t(call.size / 2)) == 0 ? ENOSPC : errno;
        }
        // An offset above 0 lets the first piece through, so in place some old bytes are already
        // overwritten when the error comes.
        if (fault == 1 && call.step == Step::Write && call.offset > 0) {
            failedOnce = true;
            return EIO;
        }
        if (fault == 2 && call.step == Step::SyncFile) {
            failedOnce = true;
            return EIO;
        }
        return 0;
    });
    const orv::core::Status status = WriteTextFile(file, QString(200 * 1024, u'n'));
    QVERIFY(failedOnce);
    QVERIFY(!status.ok());
    QCOMPARE(status.failure().reason, reason);
    // The size is compared first: a file left too long by the reservation or the longer new text
    // is then reported plainly.
    QCOMPARE(QFileInfo(file).size(), qint64(old.size()));
    QCOMPARE(readBytes(file), old);
    const QStringList names =
        inPlace ? QStringList{u"doc.txt"_s, u"doc.txt.link"_s} : QStringList{u"doc.txt"_s};
    QCOMPARE(entries(m_dir->path()), names);
    // After a successful restore the copy has served its purpose and must be gone. When replacing,
    // no copy is expected at all.
    QCOMPARE(entries(originals()), QStringList());
}

void TestWriteSteps::failedRestoreKeepsTheCopyAndSaysWhere() {
    const QString file = path(u"doc.txt"_s);
    const QByteArray old(64 * 1024, 'o');
    writeBytes(file, old);
    QVERIFY(secondLink(file));
    const QByteArray target = disk(file);
    // Every write after the first one fails: the old bytes cannot be written back either.
    bool wrote = false;
    Steps steps([&](const StepCall& call, int) {
        // Steps on the copy have another path and pass untouched, so the copy can be complete
        // although the file is not.
        if (call.step != Step::Write || call.path != target)
            return 0;
        if (!wrote) {
            wrote = true;
            return 0;
        }
        return EIO;
    });
    const orv::core::Status status = WriteTextFile(file, QString(200 * 1024, u'n'));
    QVERIFY(!status.ok());
    const QStringList kept = QDir(originals()).entryList(QDir::Files);
    // A mismatch ends the test here, so kept.first() below is not called on an empty list.
    QCOMPARE(kept.size(), 1);
    const QString copy = QDir(originals()).filePath(kept.first());
    QCOMPARE(readBytes(copy), old);
    QCOMPARE(status.failure().reason,
             u"ディスクの読み書き中にエラーが発生しました。元のファイルは書き換えの途中で壊れてい"
             u"ます。書き換える前の内容は「%1」に残してあります。"_s.arg(
                 QDir::toNativeSeparators(copy)));
    // The user has been told: a start does not tell it again.
    QCOMPARE(takeLeftOriginals(originals()).size(), 0);
}

void TestWriteSteps::noCopyNoWriteInPlace_data() {
    QTest::addColumn<int>("folder"); // 0 none set, 1 open to others, 2 another user's
    QTest::addColumn<QString>("why");
    QTest::newRow("no folder for copies") << 0 << QString();
    QTest::newRow("a folder open to others")
        << 1
        << u"そのフォルダーはほかのユーザーのものか、ほかのユーザーも使えるようになっています。"_s;
    QTest::newRow("another user's folder")
        << 2
        << u"そのフォルダーはほかのユーザーのものか、ほかのユーザーも使えるようになっています。"_s;
}

void TestWriteSteps::noCopyNoWriteInPlace() {
    QFETCH(int, folder);
    QFETCH(QString, why);
    // Giving a folder to another user by chown is reserved to root, so an ordinary run skips this
    // row.
    if (folder == 2 && ::geteuid() != 0)
        ORV_SKIP_MISSING(u"needs root to make another user's folder"_s);
    const QString file = path(u"doc.txt"_s);
    writeBytes(file, "old"_ba);
    QVERIFY(secondLink(file));
    if (folder == 0) {
        setOriginalsFolder(QString());
    } else {
        QVERIFY(QDir().mkdir(originals()));
        // The mode is set by chmod because mkdir's result depends on the umask. The other user's
        // folder gets 0700, which leaves its owner as the sole ground for refusal.
        QCOMPARE(::chmod(disk(originals()).constData(), folder == 1 ? 0777 : 0700), 0);
        if (folder == 2)
            QCOMPARE(::chown(disk(originals()).constData(), 65534, 65534), 0);
    }
    const orv::core::Status status = WriteTextFile(file, u"new"_s);
    QVERIFY(!status.ok());
    QCOMPARE(status.failure().reason,
             folder == 0 ? u"書き換える前の内容の控えの場所が決まっていないため、ファイルは書き換"
                           u"えていません。"_s
                         : u"書き換える前の内容の控えを「%1」に保存できないため、ファイルは書き換"
                           u"えていません。"_s.arg(QDir::toNativeSeparators(originals())) +
                               why);
    QCOMPARE(readBytes(file), "old"_ba);
    // A refused folder must not be left with part of a copy in it.
    if (folder != 0)
        QCOMPARE(entries(originals()), QStringList());
}

void TestWriteSteps::copyOnAFullStateFolder() {
    // The state folder is on a full disk; the file is elsewhere, with room to spare.
    const QString file = path(u"doc.txt"_s);
    const QByteArray old(20000, 'o');
    writeBytes(file, old);
    QVERIFY(secondLink(file));
    const QString stateDisk = m_state->filePath(u"disk"_s);
    QVERIFY(QDir().mkdir(stateDisk));
    setOriginalsFolder(stateDisk + u"/kardo/inplace"_s);
    // The function hands its findings back as bytes, and the checks run on them afterwards: one
    // line with the failure's reason, one with the names found in the copies folder.
    const SmallDiskRun run = smalldisk::run(stateDisk, 64 * 1024, [&](const QString& small) {
        // Made before the disk is filled, as a full disk may have no room for another folder.
        QDir().mkpath(small + u"/kardo"_s);
        smalldisk::fill(small);
        const orv::core::Status status = WriteTextFile(file, u"new"_s);
        return (status.ok() ? QString() : status.failure().reason).toUtf8() + '\n' +
               entries(small + u"/kardo/inplace"_s).join(u'|').toUtf8();
    });
    if (!run.skipped.isEmpty())
        ORV_SKIP_MISSING(u"no small disk to fill: "_s + run.skipped);
    const QList<QByteArray> lines = run.output.split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(QString::fromUtf8(lines[0]),
             u"書き換える前の内容の控えを「%1」に保存できないため、ファイルは書き換えていません。"
             u"ディスクの空き容量が足りません。"_s.arg(
                 QDir::toNativeSeparators(stateDisk + u"/kardo/inplace"_s)));
    // An empty second line means that the failed copy left no partial file on the full disk.
    QCOMPARE(lines[1], QByteArray());
    QCOMPARE(readBytes(file), old);
}

void TestWriteSteps::interruptedWritesLeaveNoTemporary_data() {
    QTest::addColumn<bool>("exists");
    QTest::newRow("new file") << false;
    QTest::newRow("replacing") << true;
}

void TestWriteSteps::interruptedWritesLeaveNoTemporary() {
    // The writer ends (as by a kill) in the middle of its bytes, then just before the name.
    QFETCH(bool, exists);
    const QString file = path(u"doc.txt"_s);
    if (exists)
        writeBytes(file, "old"_ba);
    // Stopping at a later write leaves half the bytes; stopping at the sync leaves all of them,
    // still without the file's name.
    for (const Step at : {Step::Write, Step::SyncFile}) {
        // Empties the stdio buffers, so the child does not inherit output that could be printed
        // twice.
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child == 0) {
            // Set in the child's own memory after the fork; the parent's hook stays as it was.
            detail::setStepHook([at](const StepCall& call) {
                // _exit runs no destructors or exit handlers, so the writer gets no chance to tidy
                // up, just as with a kill.
                if (call.step == at && (at != Step::Write || call.offset > 0))
                    ::_exit(0);
                return 0;
            });
            (void)WriteTextFile(file, QString(200 * 1024, u'n'));
            ::_exit(1);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Status 0 comes from the hook. A write that ran to its end without meeting the step exits
        // with 1 and fails here.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QCOMPARE(entries(m_dir->path()), exists ? QStringList{u"doc.txt"_s} : QStringList());
        if (exists)
            QCOMPARE(readBytes(file), "old"_ba);
    }
}

void TestWriteSteps::leftCopyIsToldOnce() {
    const QString file = path(u"doc.txt"_s);
    const QByteArray old(100 * 1024, 'o');
    writeBytes(file, old);
    QVERIFY(secondLink(file));
    const QByteArray target = disk(file);
    // A writer that stops in the middle of writing the file in place and waits there.
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        detail::setStepHook([&](const StepCall& call) {
            if (call.step == Step::Write && call.path == target && call.offset > 0) {
                // Tells the parent that the first piece is written and the file is now a mixture
                // of old and new.
                [[maybe_unused]] const ssize_t n = ::write(ready[1], "w", 1);
                // pause returns after a handled signal, so the loop keeps the writer alive until
                // it is killed.
                for (;;)
                    ::pause();
            }
            return 0;
        });
        (void)WriteTextFile(file, QString(200 * 1024, u'n'));
        ::_exit(1);
    }
    ::close(ready[1]);
    char got = 0;
    // Blocks until the child reports. The parent has closed its own writing end, so a child that
    // exits early gives a read of 0 and a failed check, not a hang.
    QCOMPARE(::read(ready[0], &got, 1), ssize_t(1));
    ::close(ready[0]);
    // While it goes on, its copy is not one left behind.
    QCOMPARE(takeLeftOriginals(originals()).size(), 0);
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure the writer has really ended before its copy is asked for
    // again.
    QCOMPARE(::waitpid(child, &status, 0), child);

    // Confirms that the kill came after the file was changed; otherwise there would be nothing for
    // the copy to rescue.
    QVERIFY(readBytes(file) != old);
    const QList<LeftOriginal> left = takeLeftOriginals(originals());
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].file, file);
    QCOMPARE(readBytes(left[0].copy), old);
    QVERIFY(left[0].copy.startsWith(originals() + u'/'));
    // The copy's name ends in a space and the original's name, so a user can recognise it in the
    // folder.
    QVERIFY(left[0].copy.endsWith(u" doc.txt"_s));
    QCOMPARE(leftOriginalsNotice(left),
             u"前回、ファイルの書き換えが途中で終わりました。書き換える前の内容を控えとして残して"
             u"あります。\n\n控え：%1\n元のファイル：%2"_s.arg(
                 QDir::toNativeSeparators(left[0].copy), QDir::toNativeSeparators(file)));
    // Asking again reports nothing, yet the copy itself stays on the disk for the user.
    QCOMPARE(takeLeftOriginals(originals()).size(), 0);
    QVERIFY(QFileInfo::exists(left[0].copy));
}

void TestWriteSteps::staleTemporariesGo_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // 0 file, 1 symbolic link, 2 folder, 3 file with two links
    QTest::addColumn<int>("ageSeconds");
    QTest::addColumn<bool>("removed");

    // A temporary is recognised by a leading dot, the saved file's name, ".orv-save-" and a tail
    // of lower-case letters and digits. Tails of 16 and of 8 characters both count here.
    const QString ours = u".doc.txt.orv-save-1a2b3c4d5e6f7g8h"_s;
    QTest::newRow("ours, stale") << ours << 0 << 3600 << true;
    QTest::newRow("ours, of another file")
        << u".other.txt.orv-save-zzzzzzzz"_s << 0 << 3600 << true;
    // A young temporary may belong to a save still going on. The rows ask that 60 seconds is too
    // young and 3600 old enough, so the limit lies between them.
    QTest::newRow("ours, written a minute ago") << ours << 0 << 60 << false;
    QTest::newRow("ours, but a link") << ours << 1 << 3600 << false;
    QTest::newRow("ours, but a folder") << ours << 2 << 3600 << false;
    QTest::newRow("ours, with a second name") << ours << 3 << 3600 << false;
    // This row and the two after it each break one part of the naming while being old enough, so
    // the name alone must protect them.
    QTest::newRow("not our naming") << u".doc.txt.17pdufk"_s << 0 << 3600 << false;
    QTest::newRow("not hidden") << u"doc.txt.orv-save-1a2b3c4d"_s << 0 << 3600 << false;
    QTest::newRow("upper-case tail") << u".doc.txt.orv-save-1A2B3C4D"_s << 0 << 3600 << false;
}

void TestWriteSteps::staleTemporariesGo() {
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(int, ageSeconds);
    QFETCH(bool, removed);
    const QString leftover = path(name);
    // The symbolic link row points at this file; it must survive whatever is done with the link.
    writeBytes(path(u"elsewhere.txt"_s), "someone's"_ba);
    if (kind == 1)
        QVERIFY(QFile::link(path(u"elsewhere.txt"_s), leftover));
    else if (kind == 2)
        QVERIFY(QDir().mkdir(leftover));
    else
        writeBytes(leftover, "half a save"_ba);
    // Kind 3 was written as an ordinary file by the branch above and now gets its second name.
    if (kind == 3)
        QCOMPARE(::link(disk(leftover).constData(), disk(path(u"second"_s)).constData()), 0);
    // Done last, because creating or writing the entry sets its times to now.
    QVERIFY(age(leftover, ageSeconds));
    // Saving another file in the same folder is what sets off the clearing of old temporaries.
    QVERIFY(WriteTextFile(path(u"doc.txt"_s), u"saved"_s).ok());
    // exists() follows a link to its target, so isSymLink() is asked too, to notice a link whose
    // target is gone.
    QCOMPARE(QFileInfo(leftover).exists() || QFileInfo(leftover).isSymLink(), !removed);
    QCOMPARE(readBytes(path(u"elsewhere.txt"_s)), "someone's"_ba);
    QCOMPARE(readBytes(path(u"doc.txt"_s)), "saved\r\n"_ba);
}

ORV_TEST_APPLESS_MAIN(TestWriteSteps)
#include "tst_writesteps.moc"
