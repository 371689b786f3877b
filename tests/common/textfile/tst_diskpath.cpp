/*
 * Checks the mapping between file names as text and the bytes they have on disk, where a name may
 * be UTF-8, code page 932 or not fully decodable. nameFromDisk and pathFromDisk turn bytes into
 * text, diskPath finds the bytes again from what exists in the folders, and the read, write and
 * existence calls are tested on top of that. A new raw folder is made before each test row and
 * dropped after it, and entries are created with system calls, so the bytes on disk are exactly
 * those the row names.
 */
#include "common/codec/cp932.h"
#include "common/textfile/diskpath.h"
#include "common/textfile/textfile.h"
#include "tests/support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orv::textfile;
using namespace Qt::StringLiterals;

namespace {

// Names as an old Japanese system writes them, in code page 932 bytes.
const QByteArray kQuiz = QByteArray::fromHex("96E291E8") + ".orv";      // 問題.orv
const QByteArray kFolder = QByteArray::fromHex("8E9197BF");             // 資料
// The second byte, 5C, is the code of an ASCII backslash, so it must not be taken for a separator
// or an escape.
const QByteArray kBackslash = QByteArray::fromHex("955C") + ".orv";     // 表.orv
const QByteArray kDuplicate = QByteArray::fromHex("ED40") + ".orv";     // NEC-selected IBM
const QByteArray kUndecodable = QByteArray::fromHex("41FD42") + ".orv"; // A, a lone byte, B
const QByteArray kUtf8Quiz = u"問題.orv"_s.toUtf8();

// Works on the raw bytes of the path, because Qt would encode a QString name first and could not
// produce some of these names. True means that the bytes were written in full and the close
// succeeded.
bool makeFile(const QByteArray& path, const QByteArray& bytes = "x") {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close comes first in the expression so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && ok;
}

} // namespace

class TestDiskPath : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void nameFromDisk_data();
    void nameFromDisk();
    void diskPathFindsTheBytes_data();
    void diskPathFindsTheBytes();
    void readAndWriteUnderTheOriginalBytes_data();
    void readAndWriteUnderTheOriginalBytes();
    void currentFolderOfCodePageNames();
    void pathFromDiskReachesTheEntry_data();
    void pathFromDiskReachesTheEntry();

private:
    std::unique_ptr<orv::testsupport::RawNamesFolder> m_dir;
    QByteArray m_root;
    QString m_text; // m_root as text
};

void TestDiskPath::init() {
    m_dir = std::make_unique<orv::testsupport::RawNamesFolder>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->path();
    m_text = QFile::decodeName(m_root);
}

void TestDiskPath::cleanup() {
    m_dir.reset();
}

void TestDiskPath::nameFromDisk_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::newRow("ASCII") << "quiz.orv"_ba << u"quiz.orv"_s;
    QTest::newRow("UTF-8") << kUtf8Quiz << u"問題.orv"_s;
    // The mark has to survive as U+FEFF: without it the text would be x and would lead to a
    // one-byte name instead of this four-byte one.
    QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBFx"_ba << u"\uFEFFx"_s;
    // 96 cannot begin a UTF-8 sequence, so the name is read as code page 932.
    QTest::newRow("code page 932") << kQuiz << u"問題.orv"_s;
    QTest::newRow("code page 932, trail byte 5C") << kBackslash << u"表.orv"_s;
    QTest::newRow("undecodable byte as the codec shows it")
        << kUndecodable << orv::codec::decode(kUndecodable);
    // Half-width katakana take one byte each, B1 and B2 here.
    QTest::newRow("half-width katakana") << QByteArray::fromHex("B1B2") << u"\uFF71\uFF72"_s;
}

void TestDiskPath::nameFromDisk() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QCOMPARE(orv::textfile::nameFromDisk(bytes), name);
}

void TestDiskPath::diskPathFindsTheBytes_data() {
    QTest::addColumn<QList<QByteArray>>("existing"); // made below the root; a trailing / a folder
    QTest::addColumn<QString>("path");               // below the root, as the panel gives it
    QTest::addColumn<QByteArray>("bytes");           // below the root

    using List = QList<QByteArray>;
    QTest::newRow("UTF-8 as it is") << List{kUtf8Quiz} << u"問題.orv"_s << kUtf8Quiz;
    QTest::newRow("code page 932 file") << List{kQuiz} << u"問題.orv"_s << kQuiz;
    // The list is created in order, so the folder comes before the file in it.
    QTest::newRow("code page 932 folder and file") << List{kFolder + "/", kFolder + "/" + kQuiz}
                                                   << u"資料/問題.orv"_s << kFolder + "/" + kQuiz;
    QTest::newRow("trail byte 5C") << List{kBackslash} << u"表.orv"_s << kBackslash;
    // Its text encodes as FA 40: only the folder's own bytes lead back to it.
    QTest::newRow("duplicate code")
        << List{kDuplicate} << orv::codec::decode(kDuplicate) << kDuplicate;
    QTest::newRow("undecodable byte")
        << List{kUndecodable} << orv::codec::decode(kUndecodable) << kUndecodable;
    // Each part of the path is settled separately: 資料 exists in code page 932 and keeps its bytes,
    // while the missing file name is encoded as UTF-8.
    QTest::newRow("a new name in a code page 932 folder is UTF-8")
        << List{kFolder + "/"} << u"資料/新しい.txt"_s << kFolder + "/" + u"新しい.txt"_s.toUtf8();
    // 問題.orv exists and .txt is added to it, so the report's name starts with the quiz's code page
    // bytes.
    QTest::newRow("a grade report beside its quiz takes the quiz's bytes")
        << List{kQuiz} << u"問題.orv.txt"_s << kQuiz + ".txt";
    QTest::newRow("a new name that only starts like a file is UTF-8")
        << List{kQuiz} << u"問題.orvの控え"_s << u"問題.orvの控え"_s.toUtf8();
    // Both entries read as the same text, and the UTF-8 one wins.
    QTest::newRow("both forms exist: UTF-8")
        << List{kQuiz, kUtf8Quiz} << u"問題.orv"_s << kUtf8Quiz;
    QTest::newRow("nothing exists: UTF-8")
        << List{} << u"資料/問題.orv"_s << u"資料/問題.orv"_s.toUtf8();
}

void TestDiskPath::diskPathFindsTheBytes() {
    QFETCH(QList<QByteArray>, existing);
    QFETCH(QString, path);
    QFETCH(QByteArray, bytes);
    for (const QByteArray& entry : existing) {
        const QByteArray full = m_root + "/" + entry;
        if (entry.endsWith('/'))
            QCOMPARE(::mkdir(full.constData(), 0755), 0);
        else
            QVERIFY(makeFile(full));
    }
    QCOMPARE(diskPath(m_text + u"/"_s + path), m_root + "/" + bytes);
}

void TestDiskPath::readAndWriteUnderTheOriginalBytes_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("code page 932") << kQuiz;
    QTest::newRow("trail byte 5C") << kBackslash;
    QTest::newRow("duplicate code") << kDuplicate;
    QTest::newRow("undecodable byte") << kUndecodable;
}

void TestDiskPath::readAndWriteUnderTheOriginalBytes() {
    QFETCH(QByteArray, name);
    const QByteArray folder = m_root + "/" + kFolder;
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QByteArray file = folder + "/" + name;
    // The contents are code page 932 too: 8E8E8CB1 is 試験.
    QVERIFY(makeFile(file, "#title:" + QByteArray::fromHex("8E8E8CB1") + "\r\n"));
    const QString path = m_text + u"/資料/"_s + orv::textfile::nameFromDisk(name);

    const orv::core::Result<QString> text = ReadTextFile(path);
    QVERIFY2(text.ok(), qPrintable(text.ok() ? QString() : text.failure().reason));
    QCOMPARE(text.value(), u"#title:試験\r\n"_s);
    QVERIFY(WriteTextFile(path, text.value() + u"#teacher:先生"_s).ok());
    // The text passed in has no line end after 先生, yet the file ends in CRLF: the writer adds the
    // last one. The added line is encoded in code page 932 as well.
    QCOMPARE(orv::testsupport::readBytesOnDisk(file),
             "#title:" + QByteArray::fromHex("8E8E8CB1") +
                 "\r\n#teacher:" + QByteArray::fromHex("90E690B6") + "\r\n");
    // Saving must leave the one original entry, with no UTF-8 twin or temporary file beside it.
    QCOMPARE(orv::testsupport::entriesOnDisk(folder), QList<QByteArray>{name});
}

void TestDiskPath::currentFolderOfCodePageNames() {
    const QByteArray folder = m_root + "/" + kFolder;
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
    const QString before = QDir::currentPath();
    QCOMPARE(::chdir(folder.constData()), 0);
    const QString current = currentFolder();
    // Going back comes before the comparison, since a failing check returns and the folder is
    // dropped in cleanup.
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(current, m_text + u"/資料"_s);
}

void TestDiskPath::pathFromDiskReachesTheEntry_data() {
    QTest::addColumn<QByteArray>("folder"); // under the temporary folder, created
    QTest::addColumn<QByteArray>("name");   // in it, a file
    QTest::newRow("plain") << QByteArray("plain") << QByteArray("quiz.orv");
    QTest::newRow("UTF-8") << u"資料"_s.toUtf8() << kUtf8Quiz;
    QTest::newRow("code page 932 file in a UTF-8 folder") << u"資料"_s.toUtf8() << kQuiz;
    QTest::newRow("code page 932 folder and file") << kFolder << kQuiz;
    QTest::newRow("trail byte 5C") << kFolder << kBackslash;
    QTest::newRow("undecodable byte") << QByteArray("plain") << kUndecodable;
}

// The bytes a command line or a URL gives, taken to text and back, name the same entries.
void TestDiskPath::pathFromDiskReachesTheEntry() {
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    const QByteArray folderBytes = m_root + "/" + folder;
    QCOMPARE(::mkdir(folderBytes.constData(), 0755), 0);
    const QByteArray fileBytes = folderBytes + "/" + name;
    QVERIFY(makeFile(fileBytes));

    const QString file = pathFromDisk(fileBytes);
    const QString dir = pathFromDisk(folderBytes);
    QCOMPARE(diskPath(file), fileBytes);
    QCOMPARE(diskPath(dir), folderBytes);
    QVERIFY(file.startsWith(m_text + u'/'));
    // The root is followed by /folder/name, hence two more slashes than in the root.
    QCOMPARE(file.count(u'/'), m_text.count(u'/') + 2); // no separator made or lost
    QVERIFY(existsOnDisk(file));
    QVERIFY(!isFolderOnDisk(file));
    QVERIFY(existsOnDisk(dir));
    QVERIFY(isFolderOnDisk(dir));
    // The rule that gives a grade report the bytes of its quiz must not make a missing name look
    // present.
    QVERIFY(!existsOnDisk(file + u".missing"_s));
    QVERIFY(!isFolderOnDisk(file + u".missing"_s));
    // Bytes that are UTF-8 are their text, exactly as before.
    if (!QString::fromUtf8(fileBytes).contains(QChar::ReplacementCharacter))
        QCOMPARE(file, QString::fromUtf8(fileBytes));
}

QTEST_APPLESS_MAIN(TestDiskPath)
#include "tst_diskpath.moc"
