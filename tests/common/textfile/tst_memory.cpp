// The memory a read may take: the figures of the system and of the process's cgroups, and the
// refusal of a file whose text would not fit, before anything is asked for.
#include "common/textfile/memory.h"
#include "common/textfile/textfile.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::textfile;
using namespace Qt::StringLiterals;
using orv::testsupport::writeBytes;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// "path=contents" pairs under the folder.
void lay(const QString& folder, const QStringList& files) {
    // Each entry is cut at its first equals sign: the left part is a path below the folder, the
    // rest its contents. The rows write a line end as a backslash and an n, which become a real
    // line feed here.
    for (const QString& file : files) {
        const QString path = folder + file.section(u'=', 0, 0);
        QDir().mkpath(QFileInfo(path).path());
        writeBytes(path, file.section(u'=', 1).replace(u"\\n"_s, u"\n"_s).toUtf8());
    }
}

} // namespace

class TestMemory : public QObject {
    Q_OBJECT

private slots:
    void figures_data();
    void figures();
    void readRefusesWhatDoesNotFit_data();
    void readRefusesWhatDoesNotFit();
};

void TestMemory::figures_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<qint64>("available");

    const QString meminfo = u"/proc/meminfo=MemTotal: 4194304 kB\\nMemAvailable:  1048576 kB\\n"_s;
    const QString v2 = u"/proc/mountinfo=30 23 0:26 / /sys/fs/cgroup rw - cgroup2 cgroup2 rw\\n"_s;
    const QString v1 = u"/proc/mountinfo=33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu"
                       u"\\n36 32 0:33 / /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\\n"_s;
    // 1048576 kB times 1024 is 1024 MiB.
    QTest::newRow("the system only") << QStringList{meminfo} << 1024 * MiB;
    // -1 means that the figure is unknown, which differs from 0, no room at all.
    QTest::newRow("nothing known") << QStringList{} << qint64(-1);
    QTest::newRow("no MemAvailable line")
        << QStringList{u"/proc/meminfo=MemTotal: 4194304 kB\\n"_s} << qint64(-1);
    // A limit of 100 MiB less 30 used, plus 10 of inactive file pages that the kernel can drop,
    // leaves 80.
    QTest::newRow("cgroup v2: limit less what is used, less droppable file pages")
        << QStringList{meminfo,
                       v2,
                       u"/proc/cgroup=0::/user.slice/app\\n"_s,
                       u"/sys/fs/cgroup/user.slice/app/memory.max=104857600\\n"_s,
                       u"/sys/fs/cgroup/user.slice/app/memory.current=31457280\\n"_s,
                       u"/sys/fs/cgroup/user.slice/app/memory.stat=anon 1\\ninactive_file 10485760\\n"_s}
        << 80 * MiB;
    // max sets no limit on the process's own cgroup, so its parent decides: 50 MiB less 10 used
    // leaves 40.
    QTest::newRow("cgroup v2: no limit here, a smaller room above")
        << QStringList{meminfo,
                       v2,
                       u"/proc/cgroup=0::/user.slice/app\\n"_s,
                       u"/sys/fs/cgroup/user.slice/app/memory.max=max\\n"_s,
                       u"/sys/fs/cgroup/user.slice/app/memory.current=1048576\\n"_s,
                       u"/sys/fs/cgroup/user.slice/memory.max=52428800\\n"_s,
                       u"/sys/fs/cgroup/user.slice/memory.current=10485760\\n"_s}
        << 40 * MiB;
    // The cgroup has 8 GiB free, the system 1024 MiB, and the smaller figure counts.
    QTest::newRow("cgroup v2: more room than the system has")
        << QStringList{meminfo, v2, u"/proc/cgroup=0::/app\\n"_s,
                       u"/sys/fs/cgroup/app/memory.max=8589934592\\n"_s,
                       u"/sys/fs/cgroup/app/memory.current=0\\n"_s}
        << 1024 * MiB;
    // 1 MiB less 2 used would be negative; it is held at 0 so that it cannot be mistaken for
    // unknown.
    QTest::newRow("cgroup v2: used beyond the limit")
        << QStringList{meminfo, v2, u"/proc/cgroup=0::/app\\n"_s,
                       u"/sys/fs/cgroup/app/memory.max=1048576\\n"_s,
                       u"/sys/fs/cgroup/app/memory.current=2097152\\n"_s}
        << qint64(0);
    // The memory controller's line and mount have to be picked out, past the cpu ones that come
    // first. 64 MiB less 32 used plus 16 inactive leaves 48.
    QTest::newRow("cgroup v1: the memory controller's hierarchy")
        << QStringList{meminfo,
                       v1,
                       u"/proc/cgroup=5:cpu:/other\\n4:memory:/docker/abc\\n"_s,
                       u"/sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes=67108864\\n"_s,
                       u"/sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes=33554432\\n"_s,
                       u"/sys/fs/cgroup/memory/docker/abc/memory.stat=cache 1\\n"
                       u"total_inactive_file 16777216\\n"_s}
        << 48 * MiB;
    // Version 1 shows a number close to the largest qint64 when there is no limit, so the system's
    // figure remains the smaller.
    QTest::newRow("cgroup v1: no limit")
        << QStringList{meminfo, v1, u"/proc/cgroup=4:memory:/docker/abc\\n"_s,
                       u"/sys/fs/cgroup/memory/docker/abc/memory.limit_in_bytes=9223372036854771712\\n"_s,
                       u"/sys/fs/cgroup/memory/docker/abc/memory.usage_in_bytes=33554432\\n"_s}
        << 1024 * MiB;
    // The mount's root is /docker/abc, the same as the process's cgroup, so that part is taken off
    // the path and the files lie directly in the mount point: 20 MiB less 10 used leaves 10.
    QTest::newRow("cgroup v1: a container's own cgroup mounted as the root")
        << QStringList{meminfo,
                       u"/proc/mountinfo=36 32 0:33 /docker/abc /sys/fs/cgroup/memory rw - cgroup "
                       u"cgroup rw,memory\\n"_s,
                       u"/proc/cgroup=4:memory:/docker/abc\\n"_s,
                       u"/sys/fs/cgroup/memory/memory.limit_in_bytes=20971520\\n"_s,
                       u"/sys/fs/cgroup/memory/memory.usage_in_bytes=10485760\\n"_s}
        << 10 * MiB;
}

void TestMemory::figures() {
    QFETCH(QStringList, files);
    QFETCH(qint64, available);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    lay(root.path(), files);
    MemorySources sources;
    sources.meminfo = root.filePath(u"proc/meminfo"_s);
    sources.cgroups = root.filePath(u"proc/cgroup"_s);
    sources.mountinfo = root.filePath(u"proc/mountinfo"_s);
    sources.status = root.filePath(u"proc/status"_s);
    sources.root = root.path();
    // No row lays proc/status, and with this switched off the result rests on the laid files
    // alone.
    sources.addressLimit = false;
    QCOMPARE(availableMemory(sources), available);
}

void TestMemory::readRefusesWhatDoesNotFit_data() {
    QTest::addColumn<qint64>("room"); // available memory less what the text needs; unknown: -1
    QTest::addColumn<bool>("read");
    QTest::newRow("exactly the room the text takes") << qint64(0) << true;
    QTest::newRow("one byte less") << qint64(-1) << false;
    QTest::newRow("much less") << qint64(-100 * MiB) << false;
    // -1 already means one byte short in this column, so the lowest qint64 marks the unknown case
    // and the probe turns it into -1. An unknown figure does not stop the read.
    QTest::newRow("nothing known") << std::numeric_limits<qint64>::min() << true;
}

void TestMemory::readRefusesWhatDoesNotFit() {
    QFETCH(qint64, room);
    QFETCH(bool, read);
    QTemporaryDir dir;
    const QString file = dir.filePath(u"quiz.orv"_s);
    const QByteArray bytes = QByteArray("#title:x\r\n").repeated(1000);
    writeBytes(file, bytes);
    // The reader holds two bytes a character for each byte of the file and its last line end,
    // and one piece of the file.
    const qint64 needs = (bytes.size() + 2) * 2 + 512 * 1024;
    // The lower bound of 0 keeps a large shortage, such as -100 MiB, from coming out negative like
    // the unknown value.
    detail::setMemoryProbe([&] {
        return room == std::numeric_limits<qint64>::min() ? qint64(-1)
                                                          : std::max<qint64>(0, needs + room);
    });
    const orv::core::Result<QString> text = ReadTextFile(file);
    // The probe refers to locals of this function, so it is taken out before a failing check can
    // return.
    detail::setMemoryProbe({});
    QCOMPARE(text.ok(), read);
    if (read) {
        // The contents are ASCII and already end in a line end, so there is one character per
        // byte.
        QCOMPARE(text.value().size(), bytes.size());
    } else {
        QCOMPARE(text.failure().what, u"ファイルを読み込めませんでした。"_s);
        QCOMPARE(text.failure().reason, u"ファイルが大きすぎて、メモリに読み込めません。"_s);
        QCOMPARE(text.failure().path, file);
    }
}

QTEST_APPLESS_MAIN(TestMemory)
#include "tst_memory.moc"
