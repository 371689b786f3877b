#include "common/codec/cp932.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "editor/window/documentbox.h"
#include "editor/window/form1.h"
#include "tests/support/testfiles.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using orv::editor::window::Form1;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

namespace {

// The file that each test opens first, and the other one that Open replaces it with.
const QByteArray kQuizBytes = QByteArray::fromHex("2374 6974 6c65 3a95 5c8e a60d 0a");
const QByteArray kOtherBytes = "other\r\n";

} // namespace

// What the editor's commands discard is kept, byte for byte as a Save would write it, and
// nothing of that shows in the window.
class TestKeptDocuments : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void discardsKeepAChangedText_data();
    void discardsKeepAChangedText();
    void discardsOfAnUnchangedTextKeepNothing_data() { discardsKeepAChangedText_data(); }
    void discardsOfAnUnchangedTextKeepNothing();
    void discardsKeepTheFilesOwnCodes_data() { discardsKeepAChangedText_data(); }
    void discardsKeepTheFilesOwnCodes();
    void failedOpenKeepsNothing();
    void savedTextNeedsNoCopy();
    void textChangedAfterASaveIsKept();
    void unsavedCopyWhileChanged();
    void failureToKeepStopsTheCommand_data();
    void failureToKeepStopsTheCommand();
    void sessionEndDoesNotAsk();
    void openStateFolderIsPassedOver();
    void substitutingSaveKeepsTheExactText();
    void leftTextIsToldAtStart();

private:
    void openWindow();
    QWidget* child(const char* name) const {
        QWidget* found = m_window->findChild<QWidget*>(QString::fromUtf8(name));
        if (!found)
            qFatal("no element %s", name);
        return found;
    }
    QAction* action(const char* name) const {
        return m_window->findChild<QAction*>(QString::fromUtf8(name));
    }
    QLineEdit* fbox() const { return qobject_cast<QLineEdit*>(child("fbox")); }
    // Opens quiz.orv with the button, as the user does.
    void openQuiz();
    // Types text at the end of the document, as an input method gives it.
    void type(const QString& text);
    // Runs the discard command `how` and checks that it went ahead.
    void discard(const QString& how);
    // Runs it only; for the close box, whether the window closed.
    bool runCommand(const QString& how);
    QString discardedFolder() const { return m_state->filePath(QStringLiteral("kardo/discarded")); }
    QStringList kept() const { return QDir(discardedFolder()).entryList(QDir::Files); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<Form1> m_window;
    QList<orv::platform::MessageBoxCall> m_boxes;
    int m_ends = 0;
    QString m_startFolder;
};

void TestKeptDocuments::initTestCase() {
    orv::platform::setupApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    orv::platform::setMessageBoxHook(
        [this](const orv::platform::MessageBoxCall& call) { m_boxes << call; });
    orv::platform::setEndProgramHook([this] { ++m_ends; });
    m_startFolder = QDir::currentPath();
}

void TestKeptDocuments::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_state->isValid());
    qputenv("XDG_STATE_HOME", m_state->path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    writeBytes(m_dir->filePath(QStringLiteral("quiz.orv")), kQuizBytes);
    writeBytes(m_dir->filePath(QStringLiteral("other.txt")), kOtherBytes);
    m_boxes.clear();
    m_ends = 0;
    openWindow();
}

void TestKeptDocuments::cleanup() {
    m_window.reset();
    QDir::setCurrent(m_startFolder);
    m_dir.reset();
    m_state.reset();
    qunsetenv("XDG_STATE_HOME");
}

void TestKeptDocuments::openWindow() {
    m_window = std::make_unique<Form1>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void TestKeptDocuments::openQuiz() {
    fbox()->setText(QStringLiteral("quiz.orv"));
    QTest::mouseClick(child("Command2"), Qt::LeftButton);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("カルドリン - quiz.orv"));
}

void TestKeptDocuments::type(const QString& text) {
    QWidget* box = child("T");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(box, &event);
}

void TestKeptDocuments::discard(const QString& how) {
    const bool closed = runCommand(how);
    if (how == QLatin1String("F4"))
        QCOMPARE(m_ends, 1);
    else if (how == QLatin1String("close box"))
        QVERIFY(closed);
    else if (how.contains(QLatin1String("Open")) || how == QLatin1String("F2"))
        QCOMPARE(m_window->windowTitle(), QStringLiteral("カルドリン - other.txt"));
}

bool TestKeptDocuments::runCommand(const QString& how) {
    QWidget* box = child("T");
    if (how == QLatin1String("F4")) {
        QTest::keyClick(box, Qt::Key_F4);
    } else if (how == QLatin1String("close box")) {
        return m_window->close();
    } else if (how == QLatin1String("Delete")) {
        QTest::keyClick(fbox(), Qt::Key_Delete);
    } else if (how == QLatin1String("New button")) {
        QTest::mouseClick(child("Command4"), Qt::LeftButton);
    } else if (how == QLatin1String("Clear all")) {
        QTest::keyClick(box, Qt::Key_F5);
    } else if (how == QLatin1String("Open button") || how == QLatin1String("F2")) {
        fbox()->setText(QStringLiteral("other.txt"));
        if (how == QLatin1String("F2"))
            QTest::keyClick(box, Qt::Key_F2);
        else
            QTest::mouseClick(child("Command2"), Qt::LeftButton);
    } else if (how == QLatin1String("usage")) {
        action("use")->trigger();
    } else if (how == QLatin1String("support")) {
        action("sapo")->trigger();
    } else {
        qFatal("unknown command %s", qPrintable(how));
    }
    return false;
}

void TestKeptDocuments::discardsKeepAChangedText_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("named"); // the file name box's name when the text goes
    for (const char* how :
         {"F4", "close box", "Delete", "New button", "Clear all", "usage", "support"})
        QTest::newRow(how) << QString::fromUtf8(how) << "quiz.orv";
    QTest::newRow("Open button") << "Open button"
                                 << "other.txt";
    QTest::newRow("F2") << "F2"
                        << "other.txt";
}

void TestKeptDocuments::discardsKeepAChangedText() {
    QFETCH(QString, how);
    QFETCH(QString, named);
    openQuiz();
    type(QStringLiteral("追記～"));
    const QString title = m_window->windowTitle();
    discard(how);

    const QStringList names = kept();
    QCOMPARE(names.size(), 1);
    const QRegularExpression name(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d-\\d\\d-\\d\\d ") +
                                  QRegularExpression::escape(named) + QStringLiteral("\\.txt$"));
    QVERIFY2(name.match(names.first()).hasMatch(), qPrintable(names.first()));
    // The bytes that a Save of the changed text would have written.
    QCOMPARE(readBytes(discardedFolder() + QLatin1Char('/') + names.first()),
             kQuizBytes + orv::codec::encode(QStringLiteral("追記～")) + "\r\n");
    // Nothing shows: no box, and the caption is the command's own.
    QVERIFY(m_boxes.isEmpty());
    if (how != QLatin1String("Clear all") && !how.contains(QLatin1String("Open")) &&
        how != QLatin1String("F2"))
        QCOMPARE(m_window->windowTitle(), title);
    QVERIFY(!QFileInfo::exists(m_state->filePath(QStringLiteral("kardo/unsaved.txt"))));
}

void TestKeptDocuments::discardsOfAnUnchangedTextKeepNothing() {
    QFETCH(QString, how);
    openQuiz();
    discard(how);
    // Put in by the program, the replacing text needs no copy either.
    if (how != QLatin1String("F4") && how != QLatin1String("close box"))
        discard(QStringLiteral("close box"));
    QCOMPARE(kept(), QStringList());
    QVERIFY(m_boxes.isEmpty());
}

// A character with several codes in the code page is kept with the code the file had, as a Save
// writes it: here the NEC row 13 code of U+2252 (87 90, preferred 81 E0), the NEC-selected IBM
// code of U+7E8A (ED 40, preferred FA 5C) and of U+2170 (EE EF, preferred FA 40).
void TestKeptDocuments::discardsKeepTheFilesOwnCodes() {
    QFETCH(QString, how);
    const QByteArray file = QByteArray::fromHex("8790 ed40 eeef 0d0a 2374 6974 6c65 3a0d 0a");
    QCOMPARE(orv::codec::decode(file.first(6)), QStringLiteral("\u2252\u7E8A\u2170"));
    writeBytes(m_dir->filePath(QStringLiteral("quiz.orv")), file);
    openQuiz();
    type(QStringLiteral("追記"));
    discard(how);
    QCOMPARE(kept().size(), 1);
    QCOMPARE(readBytes(discardedFolder() + QLatin1Char('/') + kept().first()),
             file + orv::codec::encode(QStringLiteral("追記")) + "\r\n");
}

void TestKeptDocuments::failedOpenKeepsNothing() {
    openQuiz();
    type(QStringLiteral("追記"));
    fbox()->setText(QStringLiteral("missing.txt"));
    QTest::keyClick(child("T"), Qt::Key_F2);
    QCOMPARE(m_boxes.size(), 1); // the failure of the Open
    QCOMPARE(kept(), QStringList());
    // The document is still there, and kept when it goes.
    QVERIFY(m_window->close());
    QCOMPARE(kept().size(), 1);
}

void TestKeptDocuments::savedTextNeedsNoCopy() {
    openQuiz();
    type(QStringLiteral("追記"));
    QTest::keyClick(child("T"), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(m_boxes.isEmpty());
    // Edited after the Save and back again: still what was saved.
    type(QStringLiteral("x"));
    QTest::keyClick(child("T"), Qt::Key_Backspace);
    QTest::keyClick(child("T"), Qt::Key_F4);
    QCOMPARE(kept(), QStringList());
}

void TestKeptDocuments::textChangedAfterASaveIsKept() {
    openQuiz();
    type(QStringLiteral("追記"));
    QTest::keyClick(child("T"), Qt::Key_D, Qt::ControlModifier);
    type(QStringLiteral("後"));
    QTest::keyClick(child("T"), Qt::Key_F4);
    QCOMPARE(kept().size(), 1);
    QCOMPARE(readBytes(discardedFolder() + QLatin1Char('/') + kept().first()),
             kQuizBytes + orv::codec::encode(QStringLiteral("追記後")) + "\r\n");
}

// While the text differs from the file, the unsaved copy holds it; a Save removes it.
void TestKeptDocuments::unsavedCopyWhileChanged() {
    const QString unsaved = m_state->filePath(QStringLiteral("kardo/unsaved.txt"));
    openQuiz();
    type(QStringLiteral("追記"));
    QVERIFY(!QFileInfo::exists(unsaved));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(unsaved), 5000);
    QCOMPARE(readBytes(unsaved), kQuizBytes + orv::codec::encode(QStringLiteral("追記")) + "\r\n");
    QTest::keyClick(child("T"), Qt::Key_D, Qt::ControlModifier);
    // Gone once its writing, which may still be syncing, has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(unsaved), 5000);
    QTest::qWait(2500);
    QVERIFY(!QFileInfo::exists(unsaved));
}

// A copy that cannot be kept stops the command that would discard the text: the document, the
// file name and the caption stay as they are and a box says why; the same command given again
// for the same text goes on without a copy. A state folder that cannot be made (a file in its
// place) stands for every failure to write there.
void TestKeptDocuments::failureToKeepStopsTheCommand_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("blocked"); // the file in the place of a folder
    for (const char* how : {"F4", "close box", "Delete", "New button", "Clear all", "Open button",
                            "F2", "usage", "support"}) {
        for (const char* blocked : {"kardo", "kardo/discarded"})
            QTest::addRow("%s, %s a file", how, blocked)
                << QString::fromUtf8(how) << QString::fromUtf8(blocked);
    }
}

void TestKeptDocuments::failureToKeepStopsTheCommand() {
    QFETCH(QString, how);
    QFETCH(QString, blocked);
    m_window.reset();
    if (blocked.contains(QLatin1Char('/')))
        QVERIFY(QDir(m_state->path())
                    .mkdir(blocked.section(QLatin1Char('/'), 0, 0),
                           QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString blocker = m_state->filePath(blocked);
    writeBytes(blocker, "a file, not a folder");
    openWindow();
    openQuiz();
    auto* box = m_window->findChild<orv::editor::window::DocumentBox*>(QStringLiteral("T"));
    const QString title = m_window->windowTitle();

    // Refused twice: the second time for a text edited since, which is another text.
    for (const QString& typed : {QStringLiteral("追記"), QStringLiteral("後")}) {
        type(typed);
        const QString text = box->text();
        const qsizetype boxes = m_boxes.size();
        QVERIFY(!runCommand(how));
        QCOMPARE(m_boxes.size(), boxes + 1);
        const orv::platform::MessageBoxCall& said = m_boxes.last();
        QCOMPARE(said.style, int(orv::core::BoxWarning));
        QVERIFY2(said.text.startsWith(QStringLiteral(
                     "文書の控えを保存できなかったため、文書を消さずにそのまま残しました。")),
                 qPrintable(said.text));
        QVERIFY2(said.text.contains(QDir::toNativeSeparators(blocker)), qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("フォルダーではありません")),
                 qPrintable(said.text));
        QVERIFY2(said.text.contains(QStringLiteral("もう一度同じ操作をすると")),
                 qPrintable(said.text));
        QCOMPARE(box->text(), text);
        QCOMPARE(fbox()->text(), how.contains(QLatin1String("Open")) || how == QLatin1String("F2")
                                     ? QStringLiteral("other.txt")
                                     : QStringLiteral("quiz.orv"));
        QCOMPARE(m_window->windowTitle(), title);
        QCOMPARE(m_ends, 0);
        QVERIFY(m_window->isVisible());
    }
    // The same command again: it goes on, without a copy and without another box.
    const qsizetype boxes = m_boxes.size();
    discard(how);
    QCOMPARE(m_boxes.size(), boxes);
    if (how != QLatin1String("F4") && how != QLatin1String("close box"))
        QVERIFY(box->text() != QStringLiteral("#title:表示\r\n追記後"));
    QCOMPARE(readBytes(blocker), QByteArray("a file, not a folder"));
}

// The end of the session cannot ask: it ends the editor, and what could not be kept is said on
// standard error only.
void TestKeptDocuments::sessionEndDoesNotAsk() {
    m_window.reset();
    writeBytes(m_state->filePath(QStringLiteral("kardo")), "a file, not a folder");
    openWindow();
    openQuiz();
    type(QStringLiteral("追記"));
    m_window->endSession();
    QCOMPARE(m_ends, 1);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(QDir(m_state->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"kardo"});
}

// A state folder that others may read is not written into: the copies go into a fresh folder of
// the user's own beside it, and a box says so once.
void TestKeptDocuments::openStateFolderIsPassedOver() {
    m_window.reset();
    const QString open = m_state->filePath(QStringLiteral("kardo"));
    QVERIFY(QDir().mkdir(open));
    QVERIFY(QFile::setPermissions(open, QFile::permissions(open) | QFile::ReadOther |
                                            QFile::WriteOther | QFile::ExeOther));
    openWindow();
    openQuiz();
    type(QStringLiteral("追記"));
    discard(QStringLiteral("Delete"));
    QCOMPARE(m_boxes.size(), 1);
    const QStringList made =
        QDir(m_state->path()).entryList({QStringLiteral("kardo.*")}, QDir::Dirs);
    QCOMPARE(made.size(), 1);
    const QString instead = m_state->filePath(made.first());
    QVERIFY2(m_boxes.first().text.contains(QDir::toNativeSeparators(open) + QStringLiteral("」")),
             qPrintable(m_boxes.first().text));
    QVERIFY2(m_boxes.first().text.contains(QDir::toNativeSeparators(instead)),
             qPrintable(m_boxes.first().text));
    QCOMPARE(QDir(instead + QStringLiteral("/discarded")).entryList(QDir::Files).size(), 1);
    QCOMPARE(QDir(open).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    // Said once: the next copy goes there too, quietly.
    type(QStringLiteral("二度目"));
    discard(QStringLiteral("Delete"));
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(QDir(instead + QStringLiteral("/discarded")).entryList(QDir::Files).size(), 2);
}

// A Save that turns characters into '?' keeps the exact text among the discarded ones, in
// UTF-8 beside a copy of what the Save wrote; nothing shows.
void TestKeptDocuments::substitutingSaveKeepsTheExactText() {
    openQuiz();
    type(QStringLiteral("絵文字\U0001F600"));
    // While it is unsaved, its unsaved copy has the exact text beside it too.
    const QString exact = m_state->filePath(QStringLiteral("kardo/unsaved.txt.utf8.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(exact), 5000);
    QCOMPARE(readBytes(exact), QStringLiteral("#title:表示\r\n絵文字\U0001F600").toUtf8());
    QTest::keyClick(child("T"), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(!QFileInfo::exists(exact));
    const QByteArray written = kQuizBytes + orv::codec::encode(QStringLiteral("絵文字?")) + "\r\n";
    QCOMPARE(readBytes(m_dir->filePath(QStringLiteral("quiz.orv"))), written);
    QVERIFY(m_boxes.isEmpty());
    const QStringList names = kept();
    QCOMPARE(names.size(), 2);
    QVERIFY2(names.last() == names.first() + QStringLiteral(".utf8.txt"),
             qPrintable(names.join(u',')));
    QCOMPARE(readBytes(discardedFolder() + QLatin1Char('/') + names.first()), written);
    QCOMPARE(readBytes(discardedFolder() + QLatin1Char('/') + names.last()),
             QStringLiteral("#title:表示\r\n絵文字\U0001F600").toUtf8());
    // What was saved needs no further copy.
    QTest::keyClick(child("T"), Qt::Key_F4);
    QCOMPARE(kept().size(), 2);
}

// A text that an editor which ended abnormally left is moved among the discarded texts at
// start, and a box says where it is now, once.
void TestKeptDocuments::leftTextIsToldAtStart() {
    m_window.reset();
    const QString folder = m_state->filePath(QStringLiteral("kardo"));
    QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray left = orv::codec::encode(QStringLiteral("落ちる前の文")) + "\r\n";
    writeBytes(folder + QStringLiteral("/unsaved.txt"), left);
    openWindow();
    QVERIFY(m_boxes.isEmpty()); // nothing before the start is done
    m_window->tellWhereLeftTextsAre();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(kept().size(), 1);
    const QString now = discardedFolder() + QLatin1Char('/') + kept().first();
    QVERIFY(now.endsWith(QStringLiteral(" unsaved.txt")));
    QCOMPARE(readBytes(now), left);
    QVERIFY2(m_boxes.first().text.contains(QStringLiteral("「") + QDir::toNativeSeparators(now) +
                                           QStringLiteral("」")),
             qPrintable(m_boxes.first().text));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/unsaved.txt")));
    // The window is as at any start.
    QCOMPARE(m_window->windowTitle(), QStringLiteral("カルドリン - 文書1.txt"));
    QCOMPARE(m_window->findChild<orv::editor::window::DocumentBox*>(QStringLiteral("T"))->text(),
             QString());
    m_window.reset();
    openWindow();
    m_window->tellWhereLeftTextsAre();
    QCOMPARE(m_boxes.size(), 1);
}

QTEST_MAIN(TestKeptDocuments)
#include "tst_keptdocuments.moc"
