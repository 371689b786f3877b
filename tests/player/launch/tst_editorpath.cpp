/*
 * Checks which editor the player picks when it can look in two folders, the quiz's own and the
 * program's. Each row of choice_data() says what place() puts in either folder; choice() builds
 * both under a temporary folder, calls chooseEditor() and compares the path or the failure that
 * comes back. Two further tests cover a root folder and programFolder(), whose answer must not
 * depend on the working directory.
 */
#include "player/launch/editorpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::player::launch;

namespace {

// What a folder holds where the editor is looked for.
enum class Entry { None, Program, NotExecutable, DanglingLink, Folder };

// Returns void because QVERIFY leaves its function with a plain return. The folder is made even
// for Entry::None, so that row tests a missing entry, not a missing folder.
void place(const QString& folder, Entry entry) {
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QLatin1Char('/') + kEditorExecutable;
    switch (entry) {
    case Entry::None:
        return;
    case Entry::Program:
    case Entry::NotExecutable: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (entry == Entry::Program)
            QVERIFY(f.setPermissions(f.permissions() | QFile::ExeOwner));
        return;
    }
    case Entry::DanglingLink:
        // The target "gone" is not created, so the name is present in the folder but leads
        // nowhere.
        QVERIFY(QFile::link(folder + QStringLiteral("/gone"), path));
        return;
    case Entry::Folder:
        QVERIFY(QDir().mkpath(path));
        return;
    }
}

} // namespace

class tst_EditorPath : public QObject {
    Q_OBJECT

private slots:
    void choice_data() {
        QTest::addColumn<Entry>("quizFolder");
        QTest::addColumn<Entry>("programFolder");
        QTest::addColumn<QString>("chosen"); // "quiz", "program" or "none"

        QTest::newRow("only beside the quizzes") << Entry::Program << Entry::None << "quiz";
        QTest::newRow("only installed") << Entry::None << Entry::Program << "program";
        QTest::newRow("both: the quiz folder's wins") << Entry::Program << Entry::Program << "quiz";
        // The quiz folder's entry is used as before, so its own fault is what the user hears.
        QTest::newRow("quiz folder's cannot run")
            << Entry::NotExecutable << Entry::Program << "quiz";
        QTest::newRow("quiz folder's is a folder") << Entry::Folder << Entry::Program << "quiz";
        QTest::newRow("dangling link beside the quizzes")
            << Entry::DanglingLink << Entry::Program << "program";
        QTest::newRow("neither") << Entry::None << Entry::None << "none";
        QTest::newRow("dangling link, nothing installed")
            << Entry::DanglingLink << Entry::None << "none";
    }
    void choice() {
        QFETCH(Entry, quizFolder);
        QFETCH(Entry, programFolder);
        QFETCH(QString, chosen);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString quiz = tmp.filePath(QStringLiteral("クイズ"));
        const QString program = tmp.filePath(QStringLiteral("bin"));
        place(quiz, quizFolder);
        place(program, programFolder);

        const auto editor = chooseEditor(quiz, program);
        const QString inQuiz = quiz + QLatin1Char('/') + kEditorExecutable;
        const QString inProgram = program + QLatin1Char('/') + kEditorExecutable;
        if (chosen == QLatin1String("none")) {
            QVERIFY(!editor);
            // With no editor in either place the failure carries the quiz folder's path, and its
            // reason has to name the program folder's path as well.
            QCOMPARE(editor.failure().path, inQuiz);
            QVERIFY2(editor.failure().reason.contains(QDir::toNativeSeparators(inProgram)),
                     qPrintable(editor.failure().reason));
            return;
        }
        // failure() is read just when there is no value, since the message may be built even if
        // the check passes.
        QVERIFY2(editor, qPrintable(editor ? QString() : editor.failure().reason));
        QCOMPARE(editor.value(), chosen == QLatin1String("quiz") ? inQuiz : inProgram);
    }

    // At a root the folder already ends with its separator.
    void atARoot() {
        // The path must come out with one slash, not two. The test needs a root folder that holds
        // no such entry.
        const auto editor = chooseEditor(QStringLiteral("/"), QString());
        QVERIFY(!editor);
        QCOMPARE(editor.failure().path, QStringLiteral("/") + kEditorExecutable);
    }

    // The folder this test program was built into, wherever it was started from.
    void programFolderIsTheExecutables() {
        const QString saved = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
        const QString found = programFolder();
        // Put back before the comparison below, which leaves the function when it fails.
        QVERIFY(QDir::setCurrent(saved));
        // Canonical paths on both sides, so a symbolic link on the way to the build folder makes
        // no difference.
        QCOMPARE(
            QFileInfo(found).canonicalFilePath(),
            QFileInfo(QStringLiteral(ORV_BINARY_DIR "/tests/player/launch")).canonicalFilePath());
    }
};

QTEST_APPLESS_MAIN(tst_EditorPath)
#include "tst_editorpath.moc"
