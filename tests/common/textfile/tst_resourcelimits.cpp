// The programs' file and process operations under the real limits a session can have: each runs
// in a child that starts as the programs start, under the limit, and must answer with a clear
// reason, never be ended by the limit, and leave the old file as it was.
#include "tests/support/skips.h"
#include "tests/support/testfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

class TestResourceLimits : public QObject {
    Q_OBJECT

private slots:
    void underALimit_data();
    void underALimit();
    void readInAMemoryCgroup_data();
    void readInAMemoryCgroup();
};

namespace {

// A new memory cgroup under this process's own, limited to `limit` bytes: its folder, or why
// there is none.
struct Cgroup {
    QString folder;
    QString missing;
};

Cgroup makeMemoryCgroup(qint64 limit) {
    QFile own(u"/proc/self/cgroup"_s);
    if (!own.open(QIODevice::ReadOnly))
        return {{}, u"no /proc/self/cgroup"_s};
    QString folder;
    QString limitFile;
    for (const QByteArray& line : own.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(':');
        if (fields.size() >= 3 && fields[1].split(',').contains("memory")) {
            folder = u"/sys/fs/cgroup/memory"_s + QString::fromUtf8(fields[2]);
            limitFile = u"memory.limit_in_bytes"_s;
        } else if (fields.size() >= 3 && fields[0] == "0" && fields[1].isEmpty() &&
                   folder.isEmpty() && QFile::exists(u"/sys/fs/cgroup/cgroup.controllers"_s)) {
            folder = u"/sys/fs/cgroup"_s + QString::fromUtf8(fields[2]);
            limitFile = u"memory.max"_s;
        }
    }
    if (folder.isEmpty())
        return {{}, u"no memory cgroup is mounted"_s};
    const QString made = QDir::cleanPath(folder + u"/orv-test-"_s +
                                         QString::number(QCoreApplication::applicationPid()));
    if (!QDir().mkdir(made))
        return {{}, u"a cgroup cannot be made in "_s + folder};
    QFile file(made + u'/' + limitFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(limit)) <= 0 ||
        !file.flush()) {
        QDir().rmdir(made);
        return {{}, u"the cgroup takes no memory limit: "_s + limitFile};
    }
    return {made, {}};
}

} // namespace

void TestResourceLimits::underALimit_data() {
    QTest::addColumn<QStringList>("arguments"); // before the path; CHARS after it for writes
    QTest::addColumn<qint64>("fileSize");       // the old file's size; -1 for none, -2 a folder
    QTest::addColumn<QString>("answer");        // empty: ended by SIGXFSZ

    const QString tooLarge = u"ファイルが大きすぎます。"_s;
    const QString files = u"開いているファイルが多すぎます。"_s;
    QTest::newRow("file size: write")
        << QStringList{u"fsize"_s, u"4096"_s, u"write"_s} << qint64(100) << tooLarge;
    QTest::newRow("file size, the signal not ignored: the limit is real")
        << QStringList{u"--keep-signal"_s, u"fsize"_s, u"4096"_s, u"write"_s} << qint64(100)
        << QString();
    QTest::newRow("open files: read")
        << QStringList{u"nofile"_s, u"3"_s, u"read"_s} << qint64(100) << files;
    QTest::newRow("open files: write")
        << QStringList{u"nofile"_s, u"3"_s, u"write"_s} << qint64(100) << files;
    QTest::newRow("memory: write")
        << QStringList{u"as"_s, u"65536"_s, u"write"_s} << qint64(100) << u"メモリが足りません。"_s;
    QTest::newRow("memory: read of a file larger than the memory")
        << QStringList{u"as"_s, QString::number(16 << 20), u"read"_s} << qint64(64 << 20)
        << u"ファイルが大きすぎて、メモリに読み込めません。"_s;
    QTest::newRow("processes: start a program")
        << QStringList{u"nproc"_s, u"1"_s, u"start"_s} << qint64(-1)
        << u"同時に動かせるプログラムの数が上限に達しています。"_s;
    // A large text is read with helper threads, which the limit refuses: it is read without.
    QTest::newRow("processes: read of a large text")
        << QStringList{u"nproc"_s, u"1"_s, u"read"_s} << qint64(40 << 20)
        << u"ok %1"_s.arg((40 << 20) + 2);
    // The lines of a large text are found on several threads: here by one.
    QTest::newRow("processes: the lines of a large text")
        << QStringList{u"nproc"_s, u"1"_s, u"lines"_s} << qint64(-3)
        << u"ok %1"_s.arg((1 << 20) + 1); // and the empty last line
    // A Save of a long text encodes it on several threads, which the limit refuses: it is
    // written by the one there is.
    QTest::newRow("processes: a Save of a long text")
        << QStringList{u"nproc"_s, u"1"_s, u"save"_s} << qint64(-2) << u"ok"_s;
    // The editor's unsaved copy is written beside the event loop, on a thread the limit
    // refuses: it is written all the same.
    QTest::newRow("processes: the unsaved copy")
        << QStringList{u"nproc"_s, u"1"_s, u"unsaved"_s} << qint64(-2) << u"ok"_s;
}

void TestResourceLimits::underALimit() {
    QFETCH(QStringList, arguments);
    QFETCH(qint64, fileSize);
    QFETCH(QString, answer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The child may run as another user: it reaches the folder, and reads the file.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::Permissions(0x7755)));
    const QString file = dir.filePath(u"old.txt"_s);
    QByteArray old;
    if (fileSize == -2) {
        // A sticky folder anyone may make a folder in, as /tmp: the state folder is the child's.
        QVERIFY(QDir().mkdir(file));
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 01777), 0);
    } else if (fileSize == -3) {
        writeBytes(file, QByteArray(29, 'x').append("\r\n").repeated(1 << 20));
        QVERIFY(QFile::setPermissions(file, QFile::Permissions(0x6644)));
    } else if (fileSize >= 0) {
        old = QByteArray(qsizetype(qMin<qint64>(fileSize, 100)), 'o');
        writeBytes(file, old);
        QVERIFY(QFile::resize(file, fileSize));
        QVERIFY(QFile::setPermissions(file, QFile::Permissions(0x6644)));
    }
    const bool writing = arguments.contains(u"write"_s);
    QStringList argv = arguments;
    argv << (arguments.contains(u"start"_s)     ? u"/bin/true"_s
             : arguments.contains(u"unsaved"_s) ? file + u"/kardo"_s
             : arguments.contains(u"save"_s)    ? file + u"/saved.txt"_s
                                                : file);
    if (writing || arguments.contains(u"unsaved"_s))
        argv << u"100000"_s;
    if (arguments.contains(u"save"_s))
        argv << QString::number(9 << 20);

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(ORV_LIMITED_CHILD), argv);
    QVERIFY(child.waitForFinished(60000));
    const QString got = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (got.startsWith(u"no limit: "_s))
        ORV_SKIP_MISSING(u"the limit cannot be set here: "_s + got);
    if (answer.isEmpty()) {
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), SIGXFSZ);
    } else {
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(got, answer);
        QCOMPARE(child.exitCode(), 0);
    }
    if (writing) {
        QCOMPARE(readBytes(file), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{u"old.txt"_s});
    }
}

void TestResourceLimits::readInAMemoryCgroup_data() {
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<bool>("fits");
    // The cgroup holds 96 MiB; the text takes two bytes a character for each byte of the file.
    QTest::newRow("a file whose text is larger than the cgroup") << qint64(64 << 20) << false;
    QTest::newRow("a file that fits") << qint64(8 << 20) << true;
}

void TestResourceLimits::readInAMemoryCgroup() {
    QFETCH(qint64, fileSize);
    QFETCH(bool, fits);
    const Cgroup cgroup = makeMemoryCgroup(96 << 20);
    if (cgroup.folder.isEmpty())
        ORV_SKIP_MISSING(u"no memory cgroup for the test: "_s + cgroup.missing);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"large.txt"_s);
    writeBytes(file, "o"_ba);
    QVERIFY(QFile::resize(file, fileSize));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(ORV_LIMITED_CHILD),
                {u"cgroup"_s, u"0"_s, u"read"_s, cgroup.folder + u'|' + file});
    const bool finished = child.waitForFinished(60000);
    QDir().rmdir(cgroup.folder);
    QVERIFY(finished);
    // Ended by the kernel for the memory it touched, it would give no answer at all.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(),
             fits ? u"ok %1"_s.arg(fileSize + 2)
                  : u"ファイルが大きすぎて、メモリに読み込めません。"_s);
}

ORV_TEST_GUILESS_MAIN(TestResourceLimits)
#include "tst_resourcelimits.moc"
