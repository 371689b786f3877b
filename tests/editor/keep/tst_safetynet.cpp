#include "common/codec/cp932.h"
#include "common/keep/keptcopy.h"
#include "common/keep/privatefolder.h"
#include "common/textfile/fileio.h"
#include "editor/keep/safetynet.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

#include <sys/stat.h>

using orv::editor::keep::SafetyNet;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

namespace {

const QDateTime kTime(QDate(2026, 12, 20), QTime(13, 5, 7));

QByteArray saved(const QString& text) {
    return orv::codec::encode(text) + "\r\n";
}

// A copy of a text, handed over in pieces of three characters.
class Sliced final : public orv::textfile::TextPieces {
public:
    explicit Sliced(QString text) : m_text(std::move(text)) {}
    void forEachPiece(const Piece& piece) const override {
        for (qsizetype at = 0; at < m_text.size(); at += 3) {
            if (!piece(QStringView(m_text).sliced(at, std::min<qsizetype>(3, m_text.size() - at)),
                       -1))
                return;
        }
    }
    const orv::textfile::KeptBytes* kept() const override { return nullptr; }

private:
    QString m_text;
};

} // namespace

// The safety net on a folder of its own: the copies it writes, names, prunes and removes.
class TestSafetyNet : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_document;
    QString m_fileName = QStringLiteral("quiz.orv");

    QString state() const { return m_dir->filePath(QStringLiteral("state/kardo")); }
    QString discarded() const { return state() + QStringLiteral("/discarded"); }
    QStringList copies() const {
        return QDir(discarded()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    std::unique_ptr<SafetyNet> makeNet() {
        auto net = std::make_unique<SafetyNet>([this] { return m_document; },
                                               [this] { return m_fileName; });
        net->setFolder(state());
        net->setClock([] { return kTime; });
        return net;
    }

    // The document becomes `text` by an edit.
    void edit(SafetyNet& net, const QString& text) {
        m_document = text;
        net.noteEdit();
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_document.clear();
        m_fileName = QStringLiteral("quiz.orv");
    }

    // A text with characters that the code page lacks is kept exactly as well, in UTF-8.
    void discardedTextKeepsTheSavedBytes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("exact");
        QTest::newRow("Japanese lines") << QStringLiteral("問題\r\n#title:表示\r\n") << false;
        QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc") << false;
        QTest::newRow("typed wave dash") << QStringLiteral("\u301C?") << false;
        QTest::newRow("unencodable") << QStringLiteral("\u00E9\U0001F600\r\n\n") << true;
        QTest::newRow("NUL") << QStringLiteral("a").append(QChar(0)).append(u'b') << false;
    }
    void discardedTextKeepsTheSavedBytes() {
        QFETCH(QString, text);
        QFETCH(bool, exact);
        auto net = makeNet();
        net->setClean(QStringLiteral("opened"));
        edit(*net, text);
        net->keepDiscarded();
        const QString copy = QStringLiteral("2026-12-20T13-05-07 quiz.orv.txt");
        const QStringList expected =
            exact ? QStringList{copy, copy + QStringLiteral(".utf8.txt")} : QStringList{copy};
        QCOMPARE(copies(), expected);
        QCOMPARE(readBytes(discarded() + QLatin1Char('/') + copy), saved(text));
        if (exact)
            QCOMPARE(readBytes(discarded() + QLatin1Char('/') + copy + QStringLiteral(".utf8.txt")),
                     text.toUtf8());
        // Asked again (the close box after F4), it keeps nothing more.
        net->keepDiscarded();
        QCOMPARE(copies().size(), exact ? 2 : 1);
    }

    void unchangedTextLeavesNoCopy() {
        auto net = makeNet();
        net->setClean(QStringLiteral("opened"));
        net->keepDiscarded(); // no edit
        edit(*net, QStringLiteral("changed"));
        edit(*net, QStringLiteral("opened")); // and back
        net->keepDiscarded();
        edit(*net, QString()); // emptied: nothing to lose
        net->keepDiscarded();
        QVERIFY(!QFileInfo::exists(discarded()) || copies().isEmpty());
        QVERIFY(net->unsavedPath().isEmpty() || !QFileInfo::exists(net->unsavedPath()));
    }

    void copiesOfOneSecondAreNumbered() {
        auto net = makeNet();
        for (const char* text : {"one", "two", "three"}) {
            net->setClean(QString());
            edit(*net, QString::fromLatin1(text));
            net->keepDiscarded();
        }
        m_fileName = QStringLiteral("../../escape");
        net->setClean(QString());
        edit(*net, QStringLiteral("four"));
        net->keepDiscarded();
        QCOMPARE(copies(), (QStringList{"2026-12-20T13-05-07 .._.._escape.txt",
                                        "2026-12-20T13-05-07 quiz.orv (2).txt",
                                        "2026-12-20T13-05-07 quiz.orv (3).txt",
                                        "2026-12-20T13-05-07 quiz.orv.txt"}));
        QCOMPARE(readBytes(discarded() + QStringLiteral("/2026-12-20T13-05-07 quiz.orv (3).txt")),
                 saved(QStringLiteral("three")));
        QVERIFY(QDir(m_dir->path()).entryList(QDir::Files).isEmpty());
    }

    // The newest 100 stay; a file that the safety net did not make is never removed.
    void folderKeepsTheNewestHundred() {
        QVERIFY(orv::keep::privateFolderProblem(discarded(), true).isEmpty());
        for (int i = 0; i < 100; ++i) {
            const QString path =
                discarded() + QLatin1Char('/') +
                orv::keep::copyName(kTime.addDays(-1).addSecs(i), QStringLiteral("old"));
            writeBytes(path, "old");
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(
                file.setFileTime(kTime.addDays(-1).addSecs(i), QFileDevice::FileModificationTime));
            // The exact texts of two copies: no copies of their own, and they go with theirs.
            if (i < 2)
                writeBytes(path + QStringLiteral(".utf8.txt"), "old");
        }
        writeBytes(discarded() + QStringLiteral("/notes.txt"), "mine");
        auto net = makeNet();
        edit(*net, QStringLiteral("new"));
        net->keepDiscarded();
        const QStringList names = copies();
        QCOMPARE(names.size(), 102);
        QVERIFY(names.contains(QStringLiteral("notes.txt")));
        QVERIFY(names.contains(QStringLiteral("2026-12-20T13-05-07 quiz.orv.txt")));
        QVERIFY(!names.contains(QStringLiteral("2026-12-19T13-05-07 old.txt"))); // the oldest
        QVERIFY(!names.contains(QStringLiteral("2026-12-19T13-05-07 old.txt.utf8.txt")));
        QVERIFY(names.contains(QStringLiteral("2026-12-19T13-05-08 old.txt")));
        QVERIFY(names.contains(QStringLiteral("2026-12-19T13-05-08 old.txt.utf8.txt")));
    }

    // No more than 200 MB in all: sparse files stand for large copies.
    void folderKeepsAtMost200MB() {
        QVERIFY(orv::keep::privateFolderProblem(discarded(), true).isEmpty());
        const QStringList old = {"2026-12-18T00-00-00 a.txt", "2026-12-19T00-00-00 b.txt"};
        for (int i = 0; i < old.size(); ++i) {
            QFile file(discarded() + QLatin1Char('/') + old[i]);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(150LL << 20));
            QVERIFY(file.setFileTime(kTime.addDays(i - 2), QFileDevice::FileModificationTime));
        }
        auto net = makeNet();
        edit(*net, QStringLiteral("new"));
        net->keepDiscarded();
        QCOMPARE(copies(),
                 (QStringList{"2026-12-19T00-00-00 b.txt", "2026-12-20T13-05-07 quiz.orv.txt"}));
    }

    void unsavedCopyFollowsEdits_data() {
        QTest::addColumn<bool>("snapshots");
        QTest::newRow("text taken whole") << false;
        QTest::newRow("snapshots compared and written on a thread") << true;
    }
    void unsavedCopyFollowsEdits() {
        QFETCH(bool, snapshots);
        auto net = makeNet();
        if (snapshots)
            net->setSnapshots([this] { return std::make_shared<Sliced>(m_document); });
        net->setClean(QStringLiteral("opened"));
        edit(*net, QStringLiteral("first edit"));
        QVERIFY(net->unsavedWritePending());
        QVERIFY(net->unsavedPath().isEmpty()); // not before the delay
        QTRY_VERIFY_WITH_TIMEOUT(!net->unsavedWritePending(), 20000);
        net->waitForWrites();
        const QString unsaved = state() + QStringLiteral("/unsaved.txt");
        QCOMPARE(net->unsavedPath(), unsaved);
        QCOMPARE(readBytes(unsaved), saved(QStringLiteral("first edit")));

        // Edits within the delay give one write, with the last text.
        QElapsedTimer clock;
        clock.start();
        edit(*net, QStringLiteral("second"));
        edit(*net, QStringLiteral("third"));
        QTRY_VERIFY_WITH_TIMEOUT(readBytes(unsaved) == saved(QStringLiteral("third")), 20000);
        QVERIFY(clock.elapsed() >= 1900);

        // Saved: the copy goes (once its writing, which may still be syncing, has ended).
        net->setClean(QStringLiteral("third"));
        net->waitForWrites();
        QVERIFY(!QFileInfo::exists(unsaved));
        // Discarded: the copy goes, the discarded copy holds the text.
        edit(*net, QStringLiteral("fourth"));
        net->writeUnsaved();
        net->waitForWrites();
        QCOMPARE(readBytes(unsaved), saved(QStringLiteral("fourth")));
        net->keepDiscarded();
        QVERIFY(!QFileInfo::exists(unsaved));
        QCOMPARE(readBytes(discarded() + QStringLiteral("/2026-12-20T13-05-07 quiz.orv.txt")),
                 saved(QStringLiteral("fourth")));
        // Edited back to the clean text: the copy goes at the next write.
        edit(*net, QStringLiteral("fifth"));
        net->writeUnsaved();
        net->waitForWrites();
        QVERIFY(QFileInfo::exists(unsaved));
        edit(*net, QStringLiteral("fourth"));
        net->writeUnsaved();
        net->waitForWrites();
        QVERIFY(!QFileInfo::exists(unsaved));
    }

    // A Save, an Open or a discard does not wait for an unsaved copy that is being written:
    // the copy goes once it is written, and the next one is written as usual.
    void unsavedCopyBeingWrittenIsNotWaitedFor() {
        auto net = makeNet();
        net->setSnapshots([this] { return std::make_shared<Sliced>(m_document); });
        net->setClean(QStringLiteral("opened"));
        edit(*net, QStringLiteral("edited"));
        QSemaphore entered, release;
        std::atomic<bool> held = false, heldEnded = false;
        orv::textfile::detail::setStepHook([&](const orv::textfile::detail::StepCall& call) {
            if (call.step == orv::textfile::detail::Step::Write && !held.exchange(true)) {
                entered.release();
                release.tryAcquire(1, 10000);
                heldEnded = true;
            }
            return 0;
        });
        const auto unhook = qScopeGuard([] { orv::textfile::detail::setStepHook({}); });
        net->writeUnsaved();
        QVERIFY(entered.tryAcquire(1, 20000));
        const QString unsaved = state() + QStringLiteral("/unsaved.txt");
        net->setClean(QStringLiteral("edited")); // saved: returns while the copy is written
        QVERIFY(!heldEnded);
        release.release();
        net->waitForWrites();
        QVERIFY(!QFileInfo::exists(unsaved));
        edit(*net, QStringLiteral("edited again"));
        net->writeUnsaved();
        net->waitForWrites();
        QCOMPARE(readBytes(unsaved), saved(QStringLiteral("edited again")));
    }

    // Two editors at once keep two unsaved copies; one left by an editor that ended without
    // removing it (a crash) is kept among the discarded texts before its place is used again.
    void unsavedPlaces() {
        auto first = makeNet();
        auto second = makeNet();
        edit(*first, QStringLiteral("first"));
        first->writeUnsaved();
        edit(*second, QStringLiteral("second"));
        second->writeUnsaved();
        first->waitForWrites();
        second->waitForWrites();
        QCOMPARE(first->unsavedPath(), state() + QStringLiteral("/unsaved.txt"));
        QCOMPARE(second->unsavedPath(), state() + QStringLiteral("/unsaved 2.txt"));
        first->setClean(QStringLiteral("first"));
        QCOMPARE(readBytes(second->unsavedPath()), saved(QStringLiteral("second")));

        second.reset(); // its lock goes with it, its copy stays, as after a crash
        QFile::remove(state() + QStringLiteral("/unsaved 2.txt.lock"));
        QFile left(state() + QStringLiteral("/unsaved 2.txt"));
        QVERIFY(left.open(QIODevice::ReadWrite));
        QVERIFY(left.setFileTime(kTime.addSecs(-60), QFileDevice::FileModificationTime));
        left.close();
        auto third = makeNet();
        auto fourth = makeNet();
        edit(*third, QStringLiteral("third"));
        third->writeUnsaved(); // the first still holds unsaved.txt
        edit(*fourth, QStringLiteral("fourth"));
        fourth->writeUnsaved();
        third->waitForWrites();
        fourth->waitForWrites();
        QCOMPARE(third->unsavedPath(), state() + QStringLiteral("/unsaved 2.txt"));
        QCOMPARE(readBytes(third->unsavedPath()), saved(QStringLiteral("third")));
        QCOMPARE(readBytes(discarded() + QStringLiteral("/2026-12-20T13-04-07 unsaved.txt")),
                 saved(QStringLiteral("second")));
        QCOMPARE(fourth->unsavedPath(), state() + QStringLiteral("/unsaved 3.txt"));
    }

    // The unsaved copy has its exact text beside it while the text has characters that the
    // code page lacks; a Save that turns them into '?' keeps the exact text among the
    // discarded ones.
    void exactTextBesideTheUnsavedCopy() {
        auto net = makeNet();
        net->setClean(QStringLiteral("opened"));
        const QString unsaved = state() + QStringLiteral("/unsaved.txt");
        const QString exact = unsaved + QStringLiteral(".utf8.txt");
        edit(*net, QStringLiteral("絵\U0001F600"));
        net->writeUnsaved();
        net->waitForWrites();
        QCOMPARE(readBytes(unsaved), saved(QStringLiteral("絵?")));
        QCOMPARE(readBytes(exact), QStringLiteral("絵\U0001F600").toUtf8());
        edit(*net, QStringLiteral("絵"));
        net->writeUnsaved();
        net->waitForWrites();
        QVERIFY(!QFileInfo::exists(exact));
        edit(*net, QStringLiteral("絵\U0001F600"));
        net->writeUnsaved();
        net->waitForWrites();
        QVERIFY(QFileInfo::exists(exact));
        QVERIFY(copies().isEmpty());
        net->setSaved(m_document);
        QVERIFY(!QFileInfo::exists(unsaved) && !QFileInfo::exists(exact));
        const QString copy = QStringLiteral("2026-12-20T13-05-07 quiz.orv.txt");
        QCOMPARE(copies(), (QStringList{copy, copy + QStringLiteral(".utf8.txt")}));
        QCOMPARE(readBytes(discarded() + QLatin1Char('/') + copy + QStringLiteral(".utf8.txt")),
                 QStringLiteral("絵\U0001F600").toUtf8());
        // Now what was saved: no copy when it goes.
        net->keepDiscarded();
        QCOMPARE(copies().size(), 2);
        // A Save of a text that the code page holds whole keeps nothing.
        edit(*net, QStringLiteral("絵です"));
        net->setSaved(m_document);
        QCOMPARE(copies().size(), 2);
    }

    // When the exact text of a Save that turned characters into '?' cannot be kept, the text
    // still counts as changed: discarding it asks again.
    void substitutingSaveWhoseCopyFails() {
        writeBytes(m_dir->filePath(QStringLiteral("state")), "a file, not a folder");
        auto net = makeNet();
        edit(*net, QStringLiteral("\U0001F600"));
        net->setSaved(m_document);
        QVERIFY(!net->keepBeforeDiscarding(SafetyNet::Discard::End));
        edit(*net, QStringLiteral("plain"));
        net->setSaved(m_document);
        QVERIFY(net->keepBeforeDiscarding(SafetyNet::Discard::End));
    }

    // At start, what editors that ended abnormally left is moved among the discarded texts, once;
    // a copy whose editor still runs, and a folder that is not the user's alone, are left.
    void leftCopiesAtStart_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("moved");
        QTest::newRow("owner-only") << 0700 << true;
        QTest::newRow("open to others") << 0755 << false;
    }
    void leftCopiesAtStart() {
        QFETCH(int, mode);
        QFETCH(bool, moved);
        QVERIFY(QDir().mkpath(state()));
        QCOMPARE(::chmod(QFile::encodeName(state()).constData(), mode_t(mode)), 0);
        writeBytes(state() + QStringLiteral("/unsaved.txt"), "left");
        writeBytes(state() + QStringLiteral("/unsaved.txt.utf8.txt"), "exact");
        writeBytes(state() + QStringLiteral("/unsaved 2.txt"), "running");
        writeBytes(state() + QStringLiteral("/unsaved 3.txt"), "also left");
        QLockFile running(state() + QStringLiteral("/unsaved 2.txt.lock"));
        QVERIFY(running.tryLock(0));
        for (const QString& name :
             {QStringLiteral("unsaved.txt"), QStringLiteral("unsaved 3.txt")}) {
            QFile file(state() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(
                file.setFileTime(kTime.addSecs(name.size()), QFileDevice::FileModificationTime));
        }
        auto net = makeNet();
        const QStringList left = net->moveLeftCopies();
        QVERIFY(QFileInfo::exists(state() + QStringLiteral("/unsaved 2.txt")));
        if (!moved) {
            QCOMPARE(left, QStringList());
            QVERIFY(QFileInfo::exists(state() + QStringLiteral("/unsaved.txt")));
            QVERIFY(!QFileInfo::exists(discarded()));
            return;
        }
        const QString first = discarded() + QStringLiteral("/2026-12-20T13-05-18 unsaved.txt");
        const QString third = discarded() + QStringLiteral("/2026-12-20T13-05-20 unsaved.txt");
        QCOMPARE(left, (QStringList{first, third}));
        QCOMPARE(readBytes(first), QByteArray("left"));
        QCOMPARE(readBytes(first + QStringLiteral(".utf8.txt")), QByteArray("exact"));
        QCOMPARE(readBytes(third), QByteArray("also left"));
        QVERIFY(!QFileInfo::exists(state() + QStringLiteral("/unsaved.txt")));
        QVERIFY(!QFileInfo::exists(state() + QStringLiteral("/unsaved.txt.utf8.txt")));
        // Said once: the next start finds nothing.
        QCOMPARE(makeNet()->moveLeftCopies(), QStringList());
    }

    // A command whose copy cannot be kept is stopped; given again for the same text it goes on.
    void refusedCommandGoesOnWhenGivenAgain_data() {
        QTest::addColumn<int>("second");   // the command given next
        QTest::addColumn<QString>("edit"); // typed in between, if anything
        QTest::addColumn<bool>("goesOn");
        using D = SafetyNet::Discard;
        QTest::newRow("same command") << int(D::New) << "" << true;
        QTest::newRow("another command") << int(D::ClearAll) << "" << false;
        QTest::newRow("edited between") << int(D::New) << "x" << false;
        QTest::newRow("edited and undone") << int(D::New) << "-" << true;
    }
    void refusedCommandGoesOnWhenGivenAgain() {
        QFETCH(int, second);
        QFETCH(QString, edit);
        QFETCH(bool, goesOn);
        writeBytes(m_dir->filePath(QStringLiteral("state")), "a file, not a folder");
        auto net = makeNet();
        net->setClean(QStringLiteral("opened"));
        this->edit(*net, QStringLiteral("changed"));
        const orv::core::Status first = net->keepBeforeDiscarding(SafetyNet::Discard::New);
        QVERIFY(!first);
        QCOMPARE(
            first.failure().what,
            QStringLiteral("文書の控えを保存できなかったため、文書を消さずにそのまま残しました。"));
        QVERIFY2(first.failure().reason.contains(QStringLiteral("フォルダーではありません")),
                 qPrintable(first.failure().reason));
        QVERIFY(first.failure().path.startsWith(m_dir->path()));
        if (edit == QLatin1String("-")) {
            this->edit(*net, QStringLiteral("changed more"));
            this->edit(*net, QStringLiteral("changed"));
        } else if (!edit.isEmpty()) {
            this->edit(*net, QStringLiteral("changed") + edit);
        }
        QCOMPARE(net->keepBeforeDiscarding(SafetyNet::Discard(second)).ok(), goesOn);
        // Once gone ahead, the text counts as discarded; else a third time goes on.
        QVERIFY(net->keepBeforeDiscarding(SafetyNet::Discard(second)));
        QCOMPARE(readBytes(m_dir->filePath(QStringLiteral("state"))), "a file, not a folder");
    }

    // A copy that can be written lets the command go on at once, and a refused one can be
    // kept once the folder is there again.
    void keptCopyLetsTheCommandGoOn() {
        writeBytes(m_dir->filePath(QStringLiteral("state")), "in the way");
        auto net = makeNet();
        edit(*net, QStringLiteral("text"));
        QVERIFY(!net->keepBeforeDiscarding(SafetyNet::Discard::End));
        QVERIFY(QFile::remove(m_dir->filePath(QStringLiteral("state"))));
        QVERIFY(net->keepBeforeDiscarding(SafetyNet::Discard::End));
        QCOMPARE(copies(), QStringList{"2026-12-20T13-05-07 quiz.orv.txt"});
    }

    // A copy that cannot be written is reported, and the command goes on.
    void failureDoesNotStopTheCommand() {
        writeBytes(m_dir->filePath(QStringLiteral("state")), "a file, not a folder");
        auto net = makeNet();
        edit(*net, QStringLiteral("text"));
        net->writeUnsaved();
        net->keepDiscarded();
        QVERIFY(net->unsavedPath().isEmpty());
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{"state"});
    }
};

QTEST_GUILESS_MAIN(TestSafetyNet)
#include "tst_safetynet.moc"
