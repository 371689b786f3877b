/*
 * Checks how the editor's document functions open, save, clear and search a text, with a
 * FakeDocumentHost in place of the window. A test fills the host's folder, name and text, calls
 * one function, and then compares the returned status, the host's fields and the files on disk.
 * The host's log holds the calls it received in order, so comparing it whole also fixes their
 * sequence and shows that nothing else was called. Files live in a QTemporaryDir made by each test
 * that needs one, so no test depends on another.
 */
#include "editor/document/document.h"
#include "editor/document/linebuffer.h"
#include "editor/document/search.h"
#include "tests/support/fakedocumenthost.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

using namespace orv::editor::document;
using orv::testsupport::FakeDocumentHost;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

// Lets an OpenForm be stored in a test table's column and fetched again with QFETCH. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(orv::editor::document::OpenForm)

class TestDocument : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the slots by name: the one ending in _data fills a table, and the slot without
    // the ending runs once for each row.
    void documentPath_data();
    void documentPath();
    void open_data();
    void open();
    void openFailureRestores_data();
    void openFailureRestores();
    void save();
    void saveIntoAFolderWithAProblemWritesNothing();
    void saveFailureKeepsCaptionAndFile_data();
    void saveFailureKeepsCaptionAndFile();
    void openThenSaveAddsOneLineEnd_data();
    void openThenSaveAddsOneLineEnd();
    void newKeepsNameAndCaption();
    void clearAll();
    void search_data();
    void search();
};

void TestDocument::documentPath_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    auto row = [](const char* name, const QString& folder, const QString& file,
                  const QString& path) { QTest::newRow(name) << folder << file << path; };
    row("root has its separator", "/", "a.txt", "/a.txt");
    row("folder gets one separator", "/home/u", "a.txt", "/home/u/a.txt");
    row("name with a folder part", "/home/u", "sub/a.txt", "/home/u/sub/a.txt");
    // The separator stays even without a name. The failure tests below use this case, where the
    // path to read or write is the folder itself.
    row("empty name is the folder", "/home/u", "", "/home/u/");
    row("name not trimmed", "/home/u", " a.txt ", "/home/u/ a.txt ");
}

void TestDocument::documentPath() {
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, path);
    // Qualified because the plain name would find this test slot, not the function under test.
    QCOMPARE(orv::editor::document::documentPath(folder, name), path);
}

void TestDocument::open_data() {
    QTest::addColumn<OpenForm>("form");
    QTest::addColumn<QStringList>("log");
    const QString text = QStringLiteral("一行目\r\n二行目\r\n");
    // No "aside" is expected here: the old text stays in place until "load" replaces it.
    QTest::newRow("button keeps the document while reading")
        << OpenForm::Button
        << QStringList{"caption:" + kReadingCaption, "load:" + text,
                       "caption:" + captionFor("sub/文書.txt")};
    // "aside" has to come before the reading caption; from there on both forms give the same log.
    QTest::newRow("menu empties the document first")
        << OpenForm::Menu
        << QStringList{"aside", "caption:" + kReadingCaption, "load:" + text,
                       "caption:" + captionFor("sub/文書.txt")};
}

void TestDocument::open() {
    QFETCH(OpenForm, form);
    QFETCH(QStringList, log);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    // 一行目 CR LF 二行目 (no line end) in code page 932
    writeBytes(dir.filePath("sub/文書.txt"), QByteArray::fromHex("88ea8d7396da0d0a93f18d7396da"));

    FakeDocumentHost host;
    // A text that must be gone afterwards, so that a load which only adds to the document would
    // fail.
    host.doc = "previous";
    host.dir = dir.path();
    host.name = "sub/文書.txt";
    const orv::core::Status opened = openDocument(host, form);
    QVERIFY(opened.ok());
    QCOMPARE(host.log, log);
    // The file's last line has no line end, yet the loaded text has one.
    QCOMPARE(host.doc, QStringLiteral("一行目\r\n二行目\r\n"));
}

void TestDocument::openFailureRestores_data() {
    QTest::addColumn<OpenForm>("form");
    QTest::addColumn<QString>("name");
    // Two forms with three names each make six rows, such as "menu: empty name".
    for (auto [form, formName] :
         {std::pair{OpenForm::Button, "button"}, {OpenForm::Menu, "menu"}}) {
        QTest::addRow("%s: no such file", formName) << form << "missing.txt";
        QTest::addRow("%s: empty name", formName) << form << "";
        QTest::addRow("%s: missing folder part", formName) << form << "nowhere/a.txt";
    }
}

void TestDocument::openFailureRestores() {
    QFETCH(OpenForm, form);
    QFETCH(QString, name);
    QTemporaryDir dir;
    FakeDocumentHost host;
    host.doc = "typed text\r\n";
    host.dir = dir.path();
    host.name = name;
    // Deliberately a caption that does not belong to the name being opened: the old one must come
    // back, not one made from the new name.
    host.title = captionFor("before.txt");

    const orv::core::Status opened = openDocument(host, form);
    QVERIFY(!opened.ok());
    QCOMPARE(opened.failure().path, orv::editor::document::documentPath(dir.path(), name));
    QVERIFY(!opened.failure().what.isEmpty());
    QCOMPARE(host.doc, QStringLiteral("typed text\r\n"));
    QCOMPARE(host.title, captionFor("before.txt"));
    QCOMPARE(host.name, name);
    // Putting the caption back must be the last thing the host is told, or the window would be
    // left showing the reading caption.
    QCOMPARE(host.log.last(), "caption:" + captionFor("before.txt"));
    // Only the menu form sets the text aside, so only there is a "restore" required.
    if (form == OpenForm::Menu)
        QVERIFY(host.log.contains("restore"));
    // A failed open must not create the file. The empty name is excepted because its path is the
    // temporary folder, which does exist.
    QVERIFY(!QFile::exists(orv::editor::document::documentPath(dir.path(), name)) ||
            name.isEmpty());
}

void TestDocument::save() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    FakeDocumentHost host;
    host.dir = dir.path();
    host.name = "sub/新しい.txt";
    host.doc = QStringLiteral("表\r\nｶﾅ");
    QVERIFY(saveDocument(host).ok());
    QCOMPARE(host.log, (QStringList{"caption:" + kWritingCaption,
                                    "caption:" + captionFor("sub/新しい.txt")}));
    // In code page 932 表 is 95 5c, and the half-width ｶﾅ is b6 c5, one byte each. The final 0d 0a
    // is not in the text; saving adds it.
    QCOMPARE(readBytes(dir.filePath("sub/新しい.txt")), QByteArray::fromHex("955c0d0ab6c50d0a"));
    // The added line end goes only to the file; the text in the editor stays as typed.
    QCOMPARE(host.doc, QStringLiteral("表\r\nｶﾅ"));
}

void TestDocument::saveIntoAFolderWithAProblemWritesNothing() {
    // The folder's drive went away: its bare mount point is there, on another disk.
    QTemporaryDir dir;
    FakeDocumentHost host;
    host.dir = dir.path();
    host.name = "quiz.orv";
    host.doc = "#title:x\r\n";
    host.problem = QStringLiteral("フォルダーのあるドライブが取り外されたか、接続が切れています。");
    const orv::core::Status saved = saveDocument(host);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.failure().what, QStringLiteral("ファイルに書き込めませんでした。"));
    QCOMPARE(saved.failure().path, dir.filePath("quiz.orv"));
    QCOMPARE(saved.failure().reason, host.problem);
    // An empty log means that the problem is found before even the writing caption is shown.
    QCOMPARE(host.log, QStringList());
    // Hidden entries are listed too, so that a leftover temporary file with a leading dot would be
    // noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

void TestDocument::saveFailureKeepsCaptionAndFile_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty name is the folder") << "";
    QTest::newRow("missing folder part") << "nowhere/a.txt";
    // The target exists but is a folder, which a save must neither replace nor remove.
    QTest::newRow("name of a folder") << "folder";
}

void TestDocument::saveFailureKeepsCaptionAndFile() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("folder"));
    FakeDocumentHost host;
    host.dir = dir.path();
    host.name = name;
    host.doc = "text";
    const orv::core::Status saved = saveDocument(host);
    QVERIFY(!saved.ok());
    QCOMPARE(saved.failure().path, orv::editor::document::documentPath(dir.path(), name));
    QCOMPARE(host.title, kStartCaption);
    QCOMPARE(host.doc, QStringLiteral("text"));
    QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
}

void TestDocument::openThenSaveAddsOneLineEnd_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    // The first two rows end in the same bytes. Opening leaves a\r\nb\r\n alone and completes
    // a\r\nb to a\r\nb\r\n; saving then adds one more \r\n to either.
    QTest::newRow("ends with CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n\r\n");
    QTest::newRow("last line without end") << QByteArray("a\r\nb") << QByteArray("a\r\nb\r\n\r\n");
    // One line end, not two: opening an empty file adds none, so the only one comes from saving.
    QTest::newRow("empty file") << QByteArray() << QByteArray("\r\n");
    QTest::newRow("lone CR becomes CR LF, lone LF stays")
        << QByteArray("a\rb\nc\r\n") << QByteArray("a\r\nb\nc\r\n\r\n");
}

void TestDocument::openThenSaveAddsOneLineEnd() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    writeBytes(dir.filePath("f.txt"), file);
    FakeDocumentHost host;
    host.dir = dir.path();
    host.name = "f.txt";
    QVERIFY(openDocument(host, OpenForm::Menu).ok());
    QVERIFY(saveDocument(host).ok());
    QCOMPARE(readBytes(dir.filePath("f.txt")), saved);
}

void TestDocument::newKeepsNameAndCaption() {
    FakeDocumentHost host;
    host.doc = "text";
    host.name = "a.txt";
    host.title = captionFor("a.txt");
    newDocument(host);
    // The single entry is an edit to the empty text. With no "name:" or "caption:" entry, the host
    // was not even told to set them to the same values.
    QCOMPARE(host.log, QStringList{"edit:"});
    QCOMPARE(host.name, QStringLiteral("a.txt"));
    QCOMPARE(host.title, captionFor("a.txt"));
}

void TestDocument::clearAll() {
    FakeDocumentHost host;
    host.doc = "text";
    host.name = "a.txt";
    host.title = captionFor("a.txt");
    // Qualified for the same reason as documentPath above: the slot has the function's name.
    orv::editor::document::clearAll(host);
    QCOMPARE(host.log, (QStringList{"edit:", "name:", "caption:" + kStartCaption}));
    // Compared with the literal text as well, since the line before would pass whatever the
    // constant held.
    QCOMPARE(kStartCaption, QStringLiteral("カルドリン - 文書1.txt"));
}

void TestDocument::search_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("needle");
    // Positions count from 1, so that 0 can mean "not found".
    QTest::addColumn<qsizetype>("position");
    auto row = [](const char* name, const QString& document, const QString& needle, qsizetype at) {
        QTest::newRow(name) << document << needle << at;
    };
    row("at the start", "abc", "a", 1);
    row("absent", "abc", "x", 0);
    // a is 1, b is 2, CR is 3 and LF is 4, which puts c at 5.
    row("after a line end, CR LF counts two", "ab\r\ncd", "c", 5);
    row("Japanese counts one", "日本語の文", "文", 5);
    row("first of several", "xaxa", "a", 2);
    row("case differs", "Abc", "a", 0);
    // The full-width Ａ at 1 is not taken for the ASCII A, which stands at 2.
    row("width differs", "ＡA", "A", 2);
    row("kana forms differ", "かカ", "カ", 2);
    // An empty needle is found at 1 as long as there is any text; in the empty document it counts
    // as not found.
    row("empty text in a document", "abc", "", 1);
    row("empty text in the empty document", "", "", 0);
    row("text in the empty document", "", "a", 0);
    // The match begins at the CR, the second character, and runs into the next line.
    row("across a line end", "a\r\nb", "\r\nb", 2);
}

void TestDocument::search() {
    QFETCH(QString, document);
    QFETCH(QString, needle);
    QFETCH(qsizetype, position);
    QCOMPARE(searchPosition(document, needle), position);
    // The document held as lines, in blocks of one line and of the usual size.
    for (int blockSize : {1, LineBuffer::kDefaultBlockSize}) {
        // The search over lines must give the same position as the search over a plain string.
        // With blocks of one line, a match across a line end also crosses from one block to the
        // next.
        const LineBuffer lines(document, blockSize);
        QCOMPARE(searchPosition(lines, needle), position);
        // The same after an edit, so that the search goes over edited and unedited lines.
        LineBuffer edited(QStringLiteral("#") + document, blockSize);
        // Takes off the "#" put in front, so the buffer holds the row's document again but has
        // been through an edit, and the expected position stays the same.
        edited.remove(0, 1);
        QCOMPARE(searchPosition(edited, needle), position);
    }
}

// Creates no application object; these tests run without an event loop. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestDocument)
#include "tst_document.moc"
