/*
 * Plays the worked example to its end while something blocks the report's path, then compares the
 * last recorded message box with what lies under the state folder. Each test gets a fresh quiz
 * folder and a fresh state folder, and arranges the state folder before it calls the shared run.
 * The run builds and destroys its own player window, so the checks afterwards look only at the
 * returned box and the files left on disk.
 */
#include "common/platform/messagebox.h"
#include "tests/player/window/playerfixture.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

// A grade report that cannot be written beside the quiz is kept in the player's state folder,
// and the failure box says where.
class TestKeptReport : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_state;

    QString file(const QString& name) const { return m_dir->filePath(name); }

    // Answers the worked example with a folder where its report should go; gives the failure.
    PlayerFixture::Box runWithoutReport() {
        PlayerFixture f(m_dir->path());
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command2");
        f.answer(QStringLiteral("Paris"));
        f.answer(QStringLiteral("tokyo"));
        // QVERIFY returns without a value, so it cannot stand in a function that returns a Box. A
        // wrong count is only logged here.
        if (f.boxes.size() != 3 || f.ends != 1)
            qWarning("boxes: %d, ends: %d", int(f.boxes.size()), f.ends);
        // With fewer than three boxes, value(2) gives an empty Box instead of reading out of
        // range, and the callers' checks on its text then fail.
        return f.boxes.value(2);
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        m_state = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid() && m_state->isValid());
        qputenv("XDG_STATE_HOME", m_state->path().toLocal8Bit());
        writeBytes(file(QStringLiteral("capitals.orv")), kWorkedExample);
        // A folder holding the report's own name makes opening that path for writing fail,
        // whatever rights the test's user has.
        QVERIFY(QDir().mkdir(file(QStringLiteral("capitals.orv.txt"))));
    }

    // Runs after a failed test too, so the changed variable does not reach the next one.
    void cleanup() {
        qunsetenv("XDG_STATE_HOME");
        m_dir.reset();
        m_state.reset();
    }

    void reportIsKept() {
        const PlayerFixture::Box box = runWithoutReport();
        const QString folder = m_state->filePath(QStringLiteral("orvello/reports"));
        // Hidden files are counted as well, so a leftover under a dotted name would fail the
        // count.
        const QStringList kept = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(kept.size(), 1);
        QVERIFY2(
            QRegularExpression(
                QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d capitals\\.orv\\.txt$"))
                .match(kept.first())
                .hasMatch(),
            qPrintable(kept.first()));
        const QString path = folder + QLatin1Char('/') + kept.first();
        QCOMPARE(readBytes(path).toHex(), kWorkedExampleReport.toHex());
        QCOMPARE(box.style, 48);
        QVERIFY2(box.text.contains(QStringLiteral("「") + QDir::toNativeSeparators(path) +
                                   QStringLiteral("」に保存しました")),
                 qPrintable(box.text));
        QVERIFY(
            box.text.contains(QDir::toNativeSeparators(file(QStringLiteral("capitals.orv.txt")))));
        QVERIFY(box.details.startsWith(QStringLiteral("問題ファイルcapitals.orvの成績")));

        // A second failure keeps a second copy.
        runWithoutReport();
        // The time in the name stops at seconds and both runs may fall within one, so two files
        // also show that the second copy did not overwrite the first.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
    }

    // When the copy cannot be kept either, the box says only what failed.
    void copyThatCannotBeKept() {
        // A plain file holding the name orvello means that no reports folder can be made beneath
        // it.
        writeBytes(m_state->filePath(QStringLiteral("orvello")), "a file, not a folder");
        const PlayerFixture::Box box = runWithoutReport();
        QVERIFY2(box.text.startsWith(
                     QStringLiteral("成績表を書きこめませんでした。控えも保存できませんでした。")),
                 qPrintable(box.text));
        QVERIFY(!box.text.contains(QStringLiteral("orvello")));
        QVERIFY(!box.details.isEmpty());
    }

    // A folder for the copies that others may open is passed over for a fresh one of the
    // user's own, and the box says so.
    void openFolderIsPassedOver() {
        const QString open = m_state->filePath(QStringLiteral("orvello/reports"));
        QVERIFY(QDir().mkpath(open));
        // The new rights are added to the present ones, so the owner can still write there: only
        // its openness to others sets this folder apart.
        QVERIFY(QFile::setPermissions(open, QFile::permissions(open) | QFile::ReadOther |
                                                QFile::WriteOther | QFile::ExeOther));
        const PlayerFixture::Box box = runWithoutReport();
        QCOMPARE(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // The fresh folder is a sibling whose name starts with "reports.", which the open folder's
        // own name does not match.
        const QStringList made = QDir(m_state->filePath(QStringLiteral("orvello")))
                                     .entryList({QStringLiteral("reports.*")}, QDir::Dirs);
        QCOMPARE(made.size(), 1);
        const QString instead = m_state->filePath(QStringLiteral("orvello/") + made.first());
        const QStringList kept = QDir(instead).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(readBytes(instead + QLatin1Char('/') + kept.first()).toHex(),
                 kWorkedExampleReport.toHex());
        QVERIFY2(
            box.text.contains(QDir::toNativeSeparators(instead + QLatin1Char('/') + kept.first())),
            qPrintable(box.text));
        // The box names the folder passed over as well as the copy's new place.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(open) + QStringLiteral("」は")),
                 qPrintable(box.text));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Needs the application object, and comes before the tests build any window.
    orv::platform::setupApplication(app);
    TestKeptReport test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keptreport.moc"
