/*
 * Pins down how kept copies of a text are named and stored, from the choice of the state folder to
 * the bytes on disk. The name tests are table driven: Qt Test runs a slot once for each row that
 * its _data slot adds. Names built by copyName are also passed to isCopyName, so the two must
 * agree on the format. The last two tests write through writeNewCopy into a temporary folder, one
 * succeeding and one failing.
 */
#include "common/codec/cp932.h"
#include "common/keep/keptcopy.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::keep;
using orv::testsupport::readBytes;

namespace {

// Fixed, so that expected names can be spelled out: 13:05:07 appears in them as 13-05-07, without
// colons.
const QDateTime kTime(QDate(2026, 12, 20), QTime(13, 5, 7));

} // namespace

// The state folder, the names of kept copies and the writing of new copies.
class TestKeptCopy : public QObject {
    Q_OBJECT
private slots:
    void stateHome_data() {
        QTest::addColumn<QString>("stateHome");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << "/data/state"
                             << "/data/state";
        QTest::newRow("trailing separator") << "/data/state/"
                                            << "/data/state";
        QTest::newRow("unset") << ""
                               << "/home/u/.local/state";
        // A relative value is not a valid one and is ignored.
        QTest::newRow("relative") << "state"
                                  << "/home/u/.local/state";
    }
    void stateHome() {
        QFETCH(QString, stateHome);
        QFETCH(QString, expected);
        QCOMPARE(orv::keep::stateHome(stateHome, QStringLiteral("/home/u")), expected);
    }

    void copyName_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name") << "quiz.orv" << 1 << "2026-12-20T13-05-07 quiz.orv.txt";
        QTest::newRow("same second") << "quiz.orv" << 2 << "2026-12-20T13-05-07 quiz.orv (2).txt";
        QTest::newRow("Japanese") << "問題　一.orv" << 1 << "2026-12-20T13-05-07 問題　一.orv.txt";
        QTest::newRow("empty") << "" << 1 << "2026-12-20T13-05-07.txt";
        QTest::newRow("empty, same second") << "" << 3 << "2026-12-20T13-05-07 (3).txt";
        QTest::newRow("folder part")
            << "sub/quiz.orv" << 1 << "2026-12-20T13-05-07 sub_quiz.orv.txt";
        QTest::newRow("out of the folder")
            << "../../.bashrc" << 1 << "2026-12-20T13-05-07 .._.._.bashrc.txt";
        QTest::newRow("absolute") << "/etc/passwd" << 1 << "2026-12-20T13-05-07 _etc_passwd.txt";
        QTest::newRow("backslash") << "a\\b" << 1 << "2026-12-20T13-05-07 a_b.txt";
        // QStringLiteral keeps the embedded NUL, so with the appended one the name has seven
        // characters; the four control characters each become an underscore.
        QTest::newRow("control characters") << QStringLiteral("a\nb\0c\x7f").append(QChar(0)) << 1
                                            << "2026-12-20T13-05-07 a_b_c__.txt";
        // Two of the three dots are the name itself, the third begins the extension.
        QTest::newRow("dots only") << ".." << 1 << "2026-12-20T13-05-07 ...txt";
    }
    void copyName() {
        QFETCH(QString, fileName);
        QFETCH(int, number);
        QFETCH(QString, expected);
        const QString name = orv::keep::copyName(kTime, fileName, number);
        QCOMPARE(name, expected);
        QVERIFY(isCopyName(name));
        const QString folder = QStringLiteral("/state/kardo/discarded");
        // A separator left in the name would make the parent a deeper folder than the one given.
        QCOMPARE(QFileInfo(folder + QLatin1Char('/') + name).absolutePath(), folder);
    }

    // A long name is cut to 255 bytes, at a character, never inside a surrogate pair.
    void longNames_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("ASCII") << QString(100'000, QLatin1Char('a'));
        QTest::newRow("kanji") << QString(100'000, QChar(u'漢'));
        QString pairs;
        for (int i = 0; i < 1000; ++i)
            pairs += QString::fromUcs4(U"\U00020B9F");
        QTest::newRow("surrogate pairs") << pairs;
        // The leading letter shifts each pair by one UTF-16 unit, so a cut at a fixed even or odd
        // position would split a pair in one of these two rows.
        QTest::newRow("offset pairs") << QStringLiteral("a") + pairs;
    }
    void longNames() {
        QFETCH(QString, fileName);
        for (int number : {1, 2, 1000}) {
            const QString name = orv::keep::copyName(kTime, fileName, number);
            QVERIFY(name.toUtf8().size() <= 255);
            // Guards against cutting too much. The time and space take 20 bytes and ".txt" 4,
            // which leaves 231: 77 kanji of 3 bytes fill that exactly, while 57 surrogate pairs of
            // 4 bytes reach 252 in all.
            QVERIFY(name.toUtf8().size() > 240);
            QVERIFY(name.startsWith(QStringLiteral("2026-12-20T13-05-07 ")));
            QVERIFY(name.endsWith(number > 1 ? QStringLiteral(" (%1).txt").arg(number)
                                             : QStringLiteral(".txt")));
            QVERIFY(!name.at(name.indexOf(QLatin1String(".txt")) - 1).isHighSurrogate());
            // A lone surrogate has no UTF-8 form and would come back as a replacement character.
            // This also covers numbered names, where the character before ".txt" is a closing
            // parenthesis.
            QCOMPARE(QString::fromUtf8(name.toUtf8()), name);
            QVERIFY(isCopyName(name));
        }
    }

    void namesThatArePruned_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("copy") << "2026-12-20T13-05-07 quiz.orv.txt" << true;
        QTest::newRow("unnamed") << "2026-12-20T13-05-07.txt" << true;
        QTest::newRow("numbered") << "2026-12-20T13-05-07 (2).txt" << true;
        QTest::newRow("a user's file") << "notes.txt" << false;
        QTest::newRow("other extension") << "2026-12-20T13-05-07 quiz.orv" << false;
        QTest::newRow("part") << ".kardo-abc.part" << false;
        QTest::newRow("no separator") << "2026-12-20T13-05-07x.txt" << false;
    }
    void namesThatArePruned() {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QCOMPARE(isCopyName(name), ours);
    }

    // A new copy holds the bytes that WriteTextFile writes, and never replaces one of its name.
    void newCopies() {
        QTemporaryDir dir;
        // None of these three nested folders exists yet, so the first write has to create them.
        const QString folder = dir.filePath(QStringLiteral("state/app/kept"));
        const QString text = QStringLiteral("成績\r\nNo.1:正解");
        QStringList paths;
        // Time and name stay the same, so only the number can keep the three copies apart.
        for (int i = 0; i < 3; ++i) {
            const orv::core::Result<QString> kept =
                writeNewCopy(folder, kTime, QStringLiteral("q.orv"), text);
            QVERIFY(kept);
            paths << kept.value();
        }
        QCOMPARE(paths,
                 (QStringList{folder + QStringLiteral("/2026-12-20T13-05-07 q.orv.txt"),
                              folder + QStringLiteral("/2026-12-20T13-05-07 q.orv (2).txt"),
                              folder + QStringLiteral("/2026-12-20T13-05-07 q.orv (3).txt")}));
        // The text has no final line end, yet the stored bytes gain a CR LF.
        for (const QString& path : paths)
            QCOMPARE(readBytes(path), orv::codec::encode(text) + "\r\n");
        // Hidden files are counted too, so a leftover temporary file with a leading dot would fail
        // this.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 3);
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    void copyThatCannotBeWritten() {
        QTemporaryDir dir;
        // A plain file stands where the parent folder should be, so the folder below it cannot be
        // created, whatever the user's permissions.
        QFile blocker(dir.filePath(QStringLiteral("state")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const orv::core::Result<QString> kept =
            writeNewCopy(dir.filePath(QStringLiteral("state/kept")), kTime, QString(), u"x");
        QVERIFY(!kept);
        QCOMPARE(kept.failure().what, QStringLiteral("控えを保存できませんでした。"));
        QVERIFY(!kept.failure().reason.isEmpty());
    }
};

QTEST_APPLESS_MAIN(TestKeptCopy)
#include "tst_keptcopy.moc"
