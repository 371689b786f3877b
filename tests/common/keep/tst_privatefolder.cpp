/*
 * Checks, row by row, when a folder may hold private copies, when a new folder beside it is used
 * and when the request fails. Each row carries a short script that layOut() turns into real
 * folders, links and owners inside a temporary directory that init() makes anew. folders() then
 * asks privateFolderProblem() for the objection and usablePrivateFolder() for the result, and
 * compares both with the row. The path under test is state/kardo throughout, so the rows differ
 * only in what is planted there or on the way to it.
 */
#include "common/keep/privatefolder.h"
#include "tests/support/skips.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace orv::keep;

namespace {

// Another user's id, for folders and links planted by someone else (needs root to chown).
constexpr uid_t kOtherUser = 54321;

} // namespace

// Which folders may hold the user's copies, and what takes the place of one that may not.
class TestPrivateFolder : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString at(const QString& relative) const { return m_dir->filePath(relative); }

    // Lays out the folders: one step a line, "dir PATH MODE", "file PATH", "link PATH TARGET",
    // "owner PATH" (the folder becomes another user's), "linkowner PATH" (the link does).
    void layOut(const QString& layout) {
        // Steps are parted by semicolons and run in order, so a folder has to be laid out before
        // an owner step can name it. Their words are split at single spaces, so a path cannot hold
        // one.
        for (const QString& line : layout.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList step = line.trimmed().split(QLatin1Char(' '));
            const QByteArray path = QFile::encodeName(at(step.at(1)));
            if (step[0] == QLatin1String("dir")) {
                // mkpath() makes missing parents as well and leaves modes to the umask; chmod()
                // then sets the last folder exactly, sticky bit included. The mode is read as
                // octal: 0720 is everything for the owner and write for the group.
                QVERIFY(QDir().mkpath(at(step[1])));
                QCOMPARE(::chmod(path.constData(), mode_t(step.at(2).toUInt(nullptr, 8))), 0);
            } else if (step[0] == QLatin1String("file")) {
                QFile file(at(step[1]));
                QVERIFY(file.open(QIODevice::WriteOnly));
            } else if (step[0] == QLatin1String("link")) {
                // The target is stored as written and resolved from the folder that holds the
                // link: ../real in state/kardo means the real folder next to state.
                QCOMPARE(::symlink(QFile::encodeName(step.at(2)).constData(), path.constData()), 0);
            } else if (step[0] == QLatin1String("owner")) {
                QCOMPARE(::chown(path.constData(), kOtherUser, kOtherUser), 0);
            } else if (step[0] == QLatin1String("linkowner")) {
                // chown() would follow the link and change its target; lchown() changes the link
                // alone.
                QCOMPARE(::lchown(path.constData(), kOtherUser, kOtherUser), 0);
            } else {
                QFAIL(qPrintable(line));
            }
        }
    }

private slots:
    void init() {
        // Replacing the pointer removes the previous row's directory with all it holds, so no row
        // sees the leftovers of another.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // `outcome`: "itself" (the folder is used), "beside" (a fresh folder beside it is), or
    // "fails". `why` is a piece of the sentence that says why the folder is not used.
    void folders_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("needsRoot");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("why");
        QTest::newRow("owner-only") << "dir state 0755; dir state/kardo 0700" << false << "itself"
                                    << "";
        QTest::newRow("missing, made") << "" << false << "itself"
                                       << "";
        QTest::newRow("readable by others") << "dir state/kardo 0755" << false << "beside"
                                            << "アクセス権 0755";
        QTest::newRow("open to all") << "dir state/kardo 0777" << false << "beside"
                                     << "アクセス権 0777";
        QTest::newRow("group may write") << "dir state/kardo 0720" << false << "beside"
                                         << "アクセス権 0720";
        // Others may only pass through here, neither list nor write, and that single bit is enough
        // to have the folder passed over.
        QTest::newRow("only entered by others") << "dir state/kardo 0701" << false << "beside"
                                                << "アクセス権 0701";
        QTest::newRow("another user's")
            << "dir state/kardo 0700; owner state/kardo" << true << "beside"
            << "UID 54321";
        // Linux shows a link's own mode as 0777, so this row passes only if the mode of the target
        // is judged.
        QTest::newRow("link to an owner-only folder")
            << "dir state 0755; dir real 0700; link state/kardo ../real" << false << "itself"
            << "";
        QTest::newRow("link to an open folder")
            << "dir state 0755; dir real 0777; link state/kardo ../real" << false << "beside"
            << "アクセス権 0777";
        QTest::newRow("another user's link")
            << "dir state 0755; dir real 0700; link state/kardo ../real; linkowner state/kardo"
            << true << "beside"
            << "シンボリックリンク";
        QTest::newRow("link to another user's folder")
            << "dir state 0755; dir real 0700; owner real; link state/kardo ../real" << true
            << "beside"
            << "UID 54321";
        QTest::newRow("link on the way")
            << "dir real 0755; link state real; dir real/kardo 0700" << false << "itself"
            << "";
        // Write permission on state without the sticky bit lets others rename or replace kardo
        // whatever its own mode is. A folder made beside it would stand in the same place, hence a
        // failure and not a replacement.
        QTest::newRow("others may write on the way")
            << "dir state 0777; dir state/kardo 0700" << false << "fails"
            << "途中のフォルダー";
        // As open to writing as the row above, but the sticky bit keeps others from renaming or
        // removing entries that are not theirs.
        QTest::newRow("sticky folder on the way")
            << "dir state 1777; dir state/kardo 0700" << false << "itself"
            << "";
        QTest::newRow("another user's on the way")
            << "dir state 0755; owner state" << true << "fails"
            << "UID 54321";
        QTest::newRow("file in the way") << "dir state 0755; file state/kardo" << false << "fails"
                                         << "フォルダーではありません";
        QTest::newRow("file on the way") << "file state" << false << "fails"
                                         << "フォルダーではありません";
        QTest::newRow("link loop") << "dir state 0755; link state/kardo kardo" << false << "fails"
                                   << "シンボリックリンク";
    }
    void folders() {
        QFETCH(QString, layout);
        QFETCH(bool, needsRoot);
        QFETCH(QString, outcome);
        QFETCH(QString, why);
        if (needsRoot && ::geteuid() != 0)
            ORV_SKIP_MISSING(QStringLiteral("planting another user's folder needs root (chown)"));
        layOut(layout);
        const QString folder = at(QStringLiteral("state/kardo"));
        const QStringList before =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        const QString problem = privateFolderProblem(folder, outcome == QLatin1String("itself"));
        QCOMPARE(problem.isEmpty(), outcome == QLatin1String("itself"));
        QVERIFY2(problem.contains(why), qPrintable(problem));

        const orv::core::Result<UsableFolder> usable = usablePrivateFolder(folder);
        if (outcome == QLatin1String("fails")) {
            QVERIFY(!usable);
            QCOMPARE(usable.failure().what, QStringLiteral("控えを保存できませんでした。"));
            QVERIFY2(usable.failure().reason.contains(why), qPrintable(usable.failure().reason));
            return;
        }
        QVERIFY(usable);
        const QFileInfo made(usable.value().path);
        QVERIFY(made.isDir());
        QCOMPARE(made.ownerId(), ::geteuid());
        // The User flags tell what the current user may do and can come on top of the Owner flags.
        // With them masked out, exactly 0700 must be left; a group or other bit fails the
        // comparison.
        QCOMPARE(made.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (outcome == QLatin1String("itself")) {
            // The path comes back as it was asked for: with a link at state/kardo it is the link's
            // path, not that of its target.
            QCOMPARE(usable.value().path, folder);
            QVERIFY(usable.value().notice.isEmpty());
            return;
        }
        // Beside it, named for the user, made fresh; the passed-over folder gets nothing.
        QCOMPARE(made.absolutePath(), at(QStringLiteral("state")));
        QVERIFY2(made.fileName().startsWith(QStringLiteral("kardo.%1.").arg(::geteuid())),
                 qPrintable(made.fileName()));
        QVERIFY(usable.value().notice.contains(why));
        QVERIFY(usable.value().notice.contains(QDir::toNativeSeparators(made.filePath())));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
        // Said once: the process goes on with the same folder, quietly.
        const orv::core::Result<UsableFolder> again = usablePrivateFolder(folder);
        // A second replacement would have another path, so equal paths show that the first choice
        // is kept.
        QVERIFY(again);
        QCOMPARE(again.value().path, usable.value().path);
        QVERIFY(again.value().notice.isEmpty());
    }
};

ORV_TEST_APPLESS_MAIN(TestPrivateFolder)
#include "tst_privatefolder.moc"
