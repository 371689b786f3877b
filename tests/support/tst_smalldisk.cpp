#include "tests/support/skips.h"
#include "tests/support/smalldisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef __linux__
#include <csignal>
#include <sys/vfs.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// The loop devices whose image lies in the folder, by the backing files the kernel names.
QStringList loopDevicesOf(const QString& folder) {
    QStringList found;
    const QDir block(u"/sys/block"_s);
    for (const QString& name : block.entryList({u"loop*"_s}, QDir::AllEntries | QDir::System)) {
        QFile backing(block.filePath(name + u"/loop/backing_file"_s));
        if (backing.open(QIODevice::ReadOnly) &&
            QString::fromUtf8(backing.readAll()).startsWith(folder + u'/'))
            found << name;
    }
    return found;
}

// Whether this process's mounts hold one on the folder.
bool mounted(const QString& folder) {
    QFile mounts(u"/proc/self/mountinfo"_s);
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4 && fields[4] == folder.toUtf8())
            return true;
    }
    return false;
}

} // namespace

// The small disks of the full-disk tests: each is the file system it says, and nothing of it
// stays behind, whatever becomes of the test that used it.
class TestSmallDisk : public QObject {
    Q_OBJECT

private slots:
    // The disk is there while the scenario runs, of the kind and about the size asked for, and
    // its device and mount are gone after it, also when the scenario was killed.
    void nothingStaysBehind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("killed");
        QTest::newRow("tmpfs") << int(smalldisk::Kind::Tmpfs) << false;
        QTest::newRow("ext4") << int(smalldisk::Kind::Ext4) << false;
        QTest::newRow("ext4, the test killed") << int(smalldisk::Kind::Ext4) << true;
    }

    void nothingStaysBehind() {
#ifdef __linux__
        QFETCH(int, kind);
        QFETCH(bool, killed);
        QTemporaryDir dir;
        const QString folder = dir.path();
        constexpr qint64 size = 2 * 1024 * 1024;
        const SmallDiskRun run = smalldisk::run(
            folder, size,
            [&](const QString& disk) -> QByteArray {
                struct statfs fs {};
                if (::statfs(disk.toUtf8().constData(), &fs) != 0)
                    return "no statfs";
                const QByteArray seen = QByteArray::number(qint64(fs.f_type), 16) + ' ' +
                                        QByteArray::number(qint64(fs.f_blocks * fs.f_bsize)) + ' ' +
                                        QByteArray::number(loopDevicesOf(folder).size());
                if (killed)
                    std::raise(SIGKILL);
                return seen;
            },
            smalldisk::Kind(kind));
        if (!run.skipped.isEmpty())
            ORV_SKIP_MISSING(run.skipped);
        if (killed) {
            QVERIFY(run.output.isEmpty());
        } else {
            const QList<QByteArray> seen = run.output.split(' ');
            QCOMPARE(seen.size(), 3);
            const bool ext4 = smalldisk::Kind(kind) == smalldisk::Kind::Ext4;
            QCOMPARE(seen[0], ext4 ? "ef53"_ba : "1021994"_ba);
            // ext4 gives half of it to its journal.
            QVERIFY2(seen[1].toLongLong() > size / 4 && seen[1].toLongLong() <= size, seen[1]);
            // The image's loop device is seen while it is in use, so its absence below counts.
            QCOMPARE(seen[2].toInt(), ext4 ? 1 : 0);
        }
        // The device detaches itself once its mount has gone with the child, a moment later.
        QTRY_COMPARE_WITH_TIMEOUT(loopDevicesOf(folder), QStringList(), 10000);
        QVERIFY(!mounted(folder));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
#else
        QSKIP("a small disk of its own is a Linux matter");
#endif
    }
};

ORV_TEST_GUILESS_MAIN(TestSmallDisk)
#include "tst_smalldisk.moc"
