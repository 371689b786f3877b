// Runs under tests/tools/with-x.sh: a real X server and a window manager, since only they show
// whether a window opened iconic.
#include "common/platform/program.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QString kChild = QStringLiteral(ORV_MINIMIZED_CHILD);
// Has to equal the title the child gives its window, because xprop finds the window by it.
const QString kTitle = QStringLiteral("orv-minimized-child");

QMap<QByteArray, QByteArray> readReport(const QString& folder) {
    QMap<QByteArray, QByteArray> values;
    // A report that cannot be opened gives an empty map, which the polling callers take as not
    // written yet.
    QFile f(folder + QStringLiteral("/child-report.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Only the first equals sign splits a line, so cwd=/tmp/a=b keeps /tmp/a=b as its value;
        // lines without a key are dropped.
        const qsizetype eq = line.indexOf('=');
        if (eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// The WM_STATE of the child's window as the window manager set it: "Normal", "Iconic" or empty.
QString windowState() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-name", kTitle, "WM_STATE"});
    if (!xprop.waitForFinished(5000))
        return {};
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const qsizetype at = out.indexOf(QStringLiteral("window state: "));
    if (at < 0)
        return {};
    // 14 is the length of the searched text, so "window state: Iconic" gives Iconic, up to the
    // line's end.
    return out.mid(at + 14).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

class TestStartMinimized : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void startedProgramOpensIconicInTheCallersFolder();
    void programStartedPlainlyOpensNormal();

private:
    QString m_startFolder;
    qint64 m_childPid = 0;
};

void TestStartMinimized::initTestCase() {
    QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run through tests/tools/with-x.sh");
    QVERIFY(QFile::exists(kChild));
    m_startFolder = QDir::currentPath();
}

void TestStartMinimized::cleanup() {
    // Pid 0 would make kill signal the test's own process group.
    if (m_childPid > 0)
        ::kill(pid_t(m_childPid), SIGTERM);
    m_childPid = 0;
    // The next test looks up its window by the same title, so the old one has to be gone first.
    QTRY_VERIFY_WITH_TIMEOUT(windowState().isEmpty(), 10000);
    QDir::setCurrent(m_startFolder);
}

void TestStartMinimized::startedProgramOpensIconicInTheCallersFolder() {
    QTemporaryDir folder;
    // The call below takes only the program, so the child's folder, where its report is awaited,
    // comes from the current one.
    QVERIFY(QDir::setCurrent(folder.path()));
    const orv::core::Status started = orv::platform::startProgramMinimized(kChild);
    QVERIFY2(started.ok(), qPrintable(started.ok() ? QString() : started.failure().reason));
    QTRY_VERIFY_WITH_TIMEOUT(readReport(folder.path()).contains("pid"), 20000);
    const auto report = readReport(folder.path());
    m_childPid = report.value("pid").toLongLong();
    QCOMPARE(report.value("minimized"), QByteArray("1"));
    QCOMPARE(report.value("still-set"), QByteArray("0"));
    QCOMPARE(QString::fromUtf8(report.value("cwd")), QDir(folder.path()).canonicalPath());
    QTRY_COMPARE_WITH_TIMEOUT(windowState(), QStringLiteral("Iconic"), 20000);
    // The request went to the child only.
    QVERIFY(!qEnvironmentVariableIsSet("ORV_START_MINIMIZED"));
}

// The same child started without the request opens as a normal window, so the check above
// tells the two apart.
void TestStartMinimized::programStartedPlainlyOpensNormal() {
    QTemporaryDir folder;
    // The folder is given to the child directly, so the test's own current folder stays put. The
    // pid is stored at once so that cleanup can end the child even if a later check fails.
    QVERIFY(QProcess::startDetached(kChild, {}, folder.path(), &m_childPid));
    QTRY_VERIFY_WITH_TIMEOUT(readReport(folder.path()).contains("pid"), 20000);
    QCOMPARE(readReport(folder.path()).value("minimized"), QByteArray("0"));
    QTRY_COMPARE_WITH_TIMEOUT(windowState(), QStringLiteral("Normal"), 20000);
}

QTEST_GUILESS_MAIN(TestStartMinimized)
#include "tst_startminimized.moc"
