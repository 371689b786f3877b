#include "common/codec/cp932.h"
#include "common/textfile/originals.h"
#include "common/textfile/textfile.h"
#include "tests/support/skips.h"
#include "tests/support/smalldisk.h"
#include "tests/support/testfiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>
#endif

using namespace orv::textfile;
using namespace Qt::StringLiterals;
using orv::testsupport::readBytes;

namespace {

bool store(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The reading rules in their plainest form, as the reference for large files.
QString referenceRead(const QByteArray& bytes) {
    QString text;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype cr = bytes.indexOf('\r', start);
        const qsizetype end = cr < 0 ? bytes.size() : cr;
        text += orv::codec::decode(bytes.sliced(start, end - start)) + u"\r\n"_s;
        start = end + 1;
        if (cr >= 0 && start < bytes.size() && bytes[start] == '\n') {
            ++start;
        }
    }
    return text;
}

// Open descriptors of this process, to show that every call closes what it opened.
int openFiles() {
    return int(QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System).size());
}

#ifdef Q_OS_UNIX
// Drops root's power over file permissions while it lives (root passes every permission
// check, so a test of a refused access has to run as somebody else). Real and effective ids
// both change, as access() goes by the real one; the saved id brings root back.
class Unprivileged {
public:
    Unprivileged() : m_root(geteuid() == 0) {
        if (m_root) {
            m_ok = setresgid(65534, 65534, 0) == 0 && setresuid(65534, 65534, 0) == 0;
        }
    }
    ~Unprivileged() {
        if (m_root) {
            [[maybe_unused]] const int a = setresuid(0, 0, 0);
            [[maybe_unused]] const int b = setresgid(0, 0, 0);
        }
    }
    bool ok() const { return m_ok; }

private:
    bool m_root;
    bool m_ok = true;
};
#endif

#ifdef Q_OS_UNIX
// What a write left behind, packed to come back from a child process.
struct WriteOutcome {
    bool ok = false;
    QString reason;
    QByteArray contents;
    QStringList entries;
};

QByteArray pack(const orv::core::Status& status, const QString& file) {
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    stream << status.ok() << (status.ok() ? QString() : status.failure().reason) << readBytes(file)
           << QFileInfo(file).dir().entryList(QDir::AllEntries | QDir::Hidden |
                                              QDir::NoDotAndDotDot);
    return out;
}

WriteOutcome unpack(const QByteArray& packed) {
    WriteOutcome outcome;
    QDataStream stream(packed);
    stream >> outcome.ok >> outcome.reason >> outcome.contents >> outcome.entries;
    return outcome;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Kills the test with SIGALRM when a call that must not wait does.
class NoHang {
public:
    NoHang() { ::alarm(20); }
    ~NoHang() { ::alarm(0); }
};

// A folder that refuses new files to everybody (read and search only) and holds one file that
// everybody may write: the file can only be written in place. The folder's owner may write
// in it again once the fixture goes, so that its temporary folder can be removed.
class LockedFolder {
public:
    static constexpr auto kEveryoneWrites = QFile::ReadOwner | QFile::WriteOwner |
                                            QFile::ReadGroup | QFile::WriteGroup |
                                            QFile::ReadOther | QFile::WriteOther;

    LockedFolder(const QString& folder, const QByteArray& bytes)
        : m_folder(folder), m_file(folder + u"/report.txt"_s) {
        m_ok =
            QDir().mkdir(folder) && store(m_file, bytes) &&
            QFile::setPermissions(m_file, kEveryoneWrites) &&
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    }
    ~LockedFolder() {
        QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;

    bool ok() const { return m_ok; }
    const QString& folder() const { return m_folder; }
    const QString& file() const { return m_file; }

private:
    QString m_folder;
    QString m_file;
    bool m_ok = false;
};

// A file size limit of this process while it lives, with SIGXFSZ ignored as the programs
// ignore it, so that a write that crosses the limit fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : m_oldHandler(std::signal(SIGXFSZ, SIG_IGN)) {
        m_saved = getrlimit(RLIMIT_FSIZE, &m_before) == 0;
        rlimit small = m_before;
        small.rlim_cur = bytes;
        m_ok = m_saved && setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        if (m_saved)
            setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return m_ok; }

private:
    using Handler = void (*)(int);
    Handler m_oldHandler;
    rlimit m_before{};
    bool m_saved = false;
    bool m_ok = false;
};
#endif

// What a read tells of the runs of its text, as it tells them.
class RunsSeen final : public TextRuns {
public:
    void start(const QChar* text, size_t count) override {
        m_text = text;
        m_runs.assign(count, Run());
        ++m_starts;
    }
    void run(size_t index, QStringView characters, qsizetype at) override {
        if (index >= m_runs.size() || m_runs[index].told)
            m_twice = true;
        else
            m_runs[index] = {true, characters, at};
    }
    void discard() override {
        m_text = nullptr;
        m_runs.clear();
    }

    int starts() const { return m_starts; }
    bool anyTold() const { return m_text != nullptr; }
    // What is wrong with the runs told as the runs of `text`; empty when nothing is: they
    // follow one another from its start to its end, each in its place in it, each but the
    // last ending right after an LF.
    QString problem(const QString& text) const {
        if (m_twice)
            return u"a run told twice or out of range"_s;
        if (m_text != text.constData())
            return u"runs of another text"_s;
        qsizetype next = 0;
        for (size_t i = 0; i < m_runs.size(); ++i) {
            const Run& r = m_runs[i];
            if (!r.told)
                continue;
            if (r.at != next)
                return u"run %1 at %2, not at %3"_s.arg(i).arg(r.at).arg(next);
            if (r.characters.data() != text.constData() + r.at)
                return u"run %1 is not where the text has it"_s.arg(i);
            next += r.characters.size();
            if (r.characters.isEmpty() || (next < text.size() && r.characters.back() != u'\n'))
                return u"run %1 does not end right after an LF"_s.arg(i);
        }
        return next == text.size() ? QString()
                                   : u"the runs end at %1 of %2"_s.arg(next).arg(text.size());
    }

private:
    struct Run {
        bool told = false;
        QStringView characters;
        qsizetype at = -1;
    };
    const QChar* m_text = nullptr;
    std::vector<Run> m_runs;
    std::atomic<bool> m_twice{false};
    int m_starts = 0;
};

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

private slots:
    void init();

    void read_data();
    void read();
    void readAcrossPieces_data();
    void readAcrossPieces();
    void readLargeTexts_data();
    void readLargeTexts();
    void readLargeTextsWithKeptBytes_data();
    void readLargeTextsWithKeptBytes();
    void write_data();
    void write();
    void writeLargeTextAcrossPieces();
    void writeBackKeptBytes_data();
    void writeBackKeptBytes();
    void writeLongTextsInSegments_data();
    void writeLongTextsInSegments();
    void writeTellsOfReplacedCharacters_data();
    void writeTellsOfReplacedCharacters();
    void writeReplacesALongerFile();
    void readThenWriteAddsOneLineEnd();
    void writeKeepsPermissions();
    void writeThroughASymlinkReplacesItsTarget();
    void failedWriteLeavesTheOldFile();
    void writeIntoAFolderThatRefusesNewFiles();
    void failures_data();
    void failures();
    void fileTooLargeForMemory();
    void refusedAccess_data();
    void refusedAccess();
    void fullDiskNeverReplacesTheOldFile_data();
    void fullDiskNeverReplacesTheOldFile();
    void writeInPlaceUnderASizeLimitChangesNothing();
    void onlyRegularFilesAreReadOrWritten_data();
    void onlyRegularFilesAreReadOrWritten();
    void replacedFileKeepsOwnerModeAndAttributes();
    void writeKeepsHardLinksTogether();
    void writeKeepsAnotherUsersFileTheirs();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString originals() const { return m_state->filePath(u"inplace"_s); }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_state;
};

void TestTextFile::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
#ifdef Q_OS_UNIX
    // Let the unprivileged user of some tests reach the folder.
    QVERIFY(QFile::setPermissions(
        m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup));
    // Writes in place keep the old bytes in a folder of the state: whoever writes first makes
    // it its own.
    m_state = std::make_unique<QTemporaryDir>();
    QVERIFY(m_state->isValid());
    QVERIFY(QFile::setPermissions(m_state->path(), QFile::Permissions(0x7777)));
#endif
    setOriginalsFolder(originals());
}

void TestTextFile::read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty file") << QByteArray() << QString();
    QTest::newRow("only CR LF, one empty line") << "\r\n"_ba << u"\r\n"_s;
    QTest::newRow("only CR") << "\r"_ba << u"\r\n"_s;
    QTest::newRow("only LF, a line holding it") << "\n"_ba << u"\n\r\n"_s;
    QTest::newRow("last line without line end") << "a\r\nb"_ba << u"a\r\nb\r\n"_s;
    QTest::newRow("last line with line end") << "a\r\nb\r\n"_ba << u"a\r\nb\r\n"_s;
    QTest::newRow("two CR LF at the end") << "a\r\n\r\n"_ba << u"a\r\n\r\n"_s;
    QTest::newRow("lone CRs") << "a\rb\rc"_ba << u"a\r\nb\r\nc\r\n"_s;
    QTest::newRow("CR CR LF, then an empty line") << "a\r\r\nb"_ba << u"a\r\n\r\nb\r\n"_s;
    QTest::newRow("LF line ends stay in one line") << "a\nb\n"_ba << u"a\nb\n\r\n"_s;
    QTest::newRow("LF before CR stays") << "a\n\rb"_ba << u"a\n\r\nb\r\n"_s;
    QTest::newRow("LF after CR LF starts a line") << "a\r\n\nb"_ba << u"a\r\n\nb\r\n"_s;
    QTest::newRow("spaces, tabs, controls, NUL stay")
        << QByteArray(" a\t\x01\x00 \r\n", 7) << u" a\t\u0001\u0000 \r\n"_s;
    QTest::newRow("two-byte and half-width characters")
        << QByteArray::fromHex("955C82A0B1B20D0A945C")
        << u"\u8868\u3042\uFF71\uFF72\r\n\u80FD\r\n"_s;
    QTest::newRow("lead byte before CR LF is lone")
        << QByteArray::fromHex("810D0A41") << u"\uF781\r\nA\r\n"_s;
    QTest::newRow("lead byte before a lone CR is lone")
        << QByteArray::fromHex("810D41") << u"\uF781\r\nA\r\n"_s;
    QTest::newRow("lead byte before LF") << QByteArray::fromHex("810A41") << u"\uF781\nA\r\n"_s;
    QTest::newRow("lead byte at the end of the file")
        << QByteArray::fromHex("4181") << u"A\uF781\r\n"_s;
    QTest::newRow("byte order mark is text")
        << QByteArray::fromHex("EFBBBF41") << u"\uF7EF\uFF7B\uFF7FA\r\n"_s;
}

void TestTextFile::read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QVERIFY(store(path(u"in.txt"_s), bytes));
    const int before = openFiles();
    const orv::core::Result<QString> got = ReadTextFile(path(u"in.txt"_s));
    QCOMPARE(openFiles(), before);
    QVERIFY(got.ok());
    QCOMPARE(got.value(), text);
}

void TestTextFile::readAcrossPieces_data() {
    QTest::addColumn<QByteArray>("bytes");

    // Files are read in pieces of 512 KiB; put what spans two bytes on every side of the
    // piece boundaries.
    const qsizetype piece = 512 * 1024;
    const QList<QPair<const char*, QByteArray>> spans = {
        {"CR LF", "\r\n"_ba},
        {"CR CR LF", "\r\r\n"_ba},
        {"two-byte character", QByteArray::fromHex("82A0955C")},
        {"lead byte before CR", QByteArray::fromHex("810D0A")},
        {"lone lead byte", QByteArray::fromHex("8141")},
        {"undefined pair", QByteArray::fromHex("858140")},
    };
    for (const auto& [name, span] : spans) {
        for (qsizetype shift = -3; shift <= 1; ++shift) {
            QByteArray bytes;
            bytes.fill('x', piece + shift);
            bytes.replace(1000, 2, "\r\n");
            bytes += span;
            bytes += QByteArray(piece, 'y');
            bytes += span;
            QTest::addRow("%s at %lld", name, qlonglong(shift)) << bytes;
        }
    }
    QByteArray mixed;
    for (int line = 0; line < 40000; ++line) {
        mixed += QByteArray::fromHex("96E2") + QByteArray::number(line) +
                 QByteArray::fromHex("3A82A082A2B1B2955C") + (line % 7 == 0 ? "\r" : "\r\n");
    }
    QTest::newRow("many lines") << mixed;
}

void TestTextFile::readAcrossPieces() {
    QFETCH(QByteArray, bytes);
    QVERIFY(store(path(u"big.txt"_s), bytes));
    const orv::core::Result<QString> got = ReadTextFile(path(u"big.txt"_s));
    QVERIFY(got.ok());
    QCOMPARE(got.value(), referenceRead(bytes));
}

// Texts with room for 64 MiB of characters and more have their pages made ready on other
// threads while they are decoded; one of lone CRs outgrows the room made for it and moves.
void TestTextFile::readLargeTexts_data() {
    QTest::addColumn<bool>("loneCrs");
    QTest::addColumn<QByteArray>("tail"); // after the lines
    QTest::newRow("large text") << false << QByteArray();
    QTest::newRow("large text, its last line without its end") << false << "x"_ba;
    QTest::newRow("large text, its last line ending in a lone LF")
        << false << QByteArray::fromHex("82a00a");
    QTest::newRow("large text that outgrows its room") << true << QByteArray();
}

void TestTextFile::readLargeTexts() {
    QFETCH(bool, loneCrs);
    QFETCH(QByteArray, tail);
    // Made here, one row at a time: each is a few hundred megabytes with its expected text.
    QByteArray bytes;
    QString text;
    if (loneCrs) {
        bytes = QByteArray(33 * 1024 * 1024, '\r');
        text = u"\r\n"_s.repeated(bytes.size());
    } else {
        QByteArray lines;
        for (int line = 0; line < 1000; ++line) {
            lines += QByteArray::fromHex("96E2") + QByteArray::number(line) +
                     QByteArray::fromHex("3A82A082A2B1B2955C") + (line % 7 == 0 ? "\r" : "\r\n");
        }
        const qsizetype copies = 33 * 1024 * 1024 / lines.size() + 1;
        bytes = lines.repeated(copies) + tail;
        text = referenceRead(lines).repeated(copies) + referenceRead(tail);
    }
    QVERIFY(store(path(u"large.txt"_s), bytes));
    bytes.clear();
    RunsSeen runs;
    const orv::core::Result<QString> got = ReadTextFile(path(u"large.txt"_s), nullptr, &runs);
    QVERIFY(got.ok());
    QVERIFY(got.value() == text);
    // Read in runs; a text that outgrows its room is read again the plain way, and its runs
    // are taken back.
    QCOMPARE(runs.starts(), 1);
    QCOMPARE(runs.anyTold(), !loneCrs);
    if (!loneCrs)
        QCOMPARE(runs.problem(got.value()), QString());
}

void TestTextFile::readLargeTextsWithKeptBytes_data() {
    QTest::addColumn<QByteArray>("block");                           // repeated to a large file
    QTest::addColumn<QByteArray>("middle");                          // once, in its middle
    const QByteArray lines = QByteArray::fromHex("8790ed40fa54 0d0a" // codes kept
                                                 "7a81 0a"           // lead byte before an LF
                                                 "78 0a 79 0d0a"     // a lone LF in a line
                                                 "96e2955c82a0 0d"   // a lone CR
                                                 "81 0d0a"           // lead byte at a line end
                                                 "80a0fdfe 0d0a"     // bytes of no character
                                                 "0a0a 0d0a");       // lone LFs only
    QTest::newRow("short lines") << lines << QByteArray();
    QTest::newRow("a line far longer than a piece")
        << lines << QByteArray(20 * 1024 * 1024, 'x') + QByteArray::fromHex("ed40");
}

// A file large enough to be read in pieces on several threads gives the text and the kept
// bytes that reading it in one piece gives: those of its repeated block, moved along.
void TestTextFile::readLargeTextsWithKeptBytes() {
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, middle);
    QVERIFY(store(path(u"block.txt"_s), block));
    KeptBytes blockKept;
    const orv::core::Result<QString> blockText = ReadTextFile(path(u"block.txt"_s), &blockKept);
    QVERIFY(blockText.ok() && !blockKept.codes.empty());
    QVERIFY(store(path(u"middle.txt"_s), middle));
    KeptBytes middleKept;
    const orv::core::Result<QString> middleText = ReadTextFile(path(u"middle.txt"_s), &middleKept);
    QVERIFY(middleText.ok());

    const qsizetype copies = 40 * 1024 * 1024 / block.size();
    QByteArray bytes;
    QString text;
    KeptBytes expected;
    const auto add = [&](const QByteArray& b, const QString& t, const KeptBytes& k) {
        bytes += b;
        for (orv::codec::KeptCode code : k.codes) {
            code.at += text.size();
            expected.codes.push_back(code);
        }
        text += t;
    };
    for (qsizetype i = 0; i < copies; ++i) {
        add(block, blockText.value(), blockKept);
        if (i == copies / 2 && !middle.isEmpty())
            add(middle + "\r\n", middleText.value(), middleKept);
    }
    QVERIFY(store(path(u"large.txt"_s), bytes));
    bytes.clear();
    KeptBytes kept;
    RunsSeen runs;
    const orv::core::Result<QString> got = ReadTextFile(path(u"large.txt"_s), &kept, &runs);
    QVERIFY(got.ok());
    QVERIFY(got.value() == text);
    // A line far longer than a piece makes the read start over the plain way.
    QCOMPARE(runs.starts(), 1);
    QCOMPARE(runs.anyTold(), middle.isEmpty());
    if (middle.isEmpty())
        QCOMPARE(runs.problem(got.value()), QString());
    QCOMPARE(kept.codes.size(), expected.codes.size());
    for (size_t i = 0; i < kept.codes.size(); ++i) {
        const orv::codec::KeptCode& a = kept.codes[i];
        const orv::codec::KeptCode& b = expected.codes[i];
        if (a.at != b.at || a.size != b.size || a.bytes[0] != b.bytes[0] ||
            a.bytes[1] != b.bytes[1])
            QFAIL(qPrintable(u"kept code %1 at %2 instead of %3"_s.arg(i).arg(a.at).arg(b.at)));
    }
}

void TestTextFile::write_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty text, two bytes") << QString() << "\r\n"_ba;
    QTest::newRow("one line") << u"a"_s << "a\r\n"_ba;
    QTest::newRow("own line ends unchanged") << u"a\r\nb\nc\rd"_s << "a\r\nb\nc\rd\r\n"_ba;
    QTest::newRow("two-byte and half-width characters")
        << u"\u8868\u3042\uFF71"_s << QByteArray::fromHex("955C82A0B10D0A");
    QTest::newRow("unencodable as one ? each") << u"a\U0001F600b\uFEFFc"_s << "a?b?c\r\n"_ba;
    QTest::newRow("JIS variants as the code page's bytes")
        << u"1\u301C2\u00A5"_s << QByteArray::fromHex("31816032") + "\\\r\n";
    QTest::newRow("no line is broken") << QString(5000, u'a') << QByteArray(5000, 'a') + "\r\n";
}

void TestTextFile::write() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const int before = openFiles();
    QVERIFY(WriteTextFile(path(u"out.txt"_s), text).ok());
    QCOMPARE(openFiles(), before);
    QCOMPARE(readBytes(path(u"out.txt"_s)), bytes);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"out.txt"_s});
}

namespace {

// A read text handed over in pieces of `size` characters (all of it at once for 0), with their
// positions in it.
class SlicedText final : public TextPieces {
public:
    SlicedText(const QString& text, const KeptBytes& kept, qsizetype size)
        : m_text(text), m_kept(kept), m_size(size) {}
    void forEachPiece(const Piece& piece) const override {
        const qsizetype size = m_size > 0 ? m_size : std::max<qsizetype>(m_text.size(), 1);
        for (qsizetype at = 0; at < m_text.size(); at += size) {
            if (!piece(QStringView(m_text).sliced(at, std::min(size, m_text.size() - at)), at))
                return;
        }
    }
    const KeptBytes* kept() const override { return &m_kept; }

private:
    const QString& m_text;
    const KeptBytes& m_kept;
    qsizetype m_size;
};

} // namespace

void TestTextFile::writeBackKeptBytes_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved"); // written back from the read text with its kept bytes
    const auto row = [](const char* name, const char* file, const char* saved = nullptr) {
        const QByteArray bytes = QByteArray::fromHex(file);
        for (const qsizetype size : {0, 1, 2, 7}) {
            QTest::addRow("%s, pieces of %d", name, int(size))
                << bytes << (saved ? QByteArray::fromHex(saved) : bytes + "\r\n") << size;
        }
    };
    QTest::addColumn<qsizetype>("pieceSize");
    row("codes that are not the preferred ones", "8790879afa54ed40eeef0d0a41fa4a0d0a");
    row("their preferred codes", "81e081e681cafa5cfa400d0a");
    row("lead bytes without a trail byte", "7a810d0a812081ed400d0a8181fa400d0a");
    row("bytes of no character", "80a0fdfeff8540867f0d0a");
    row("lone LF kept, lone CR becomes CR LF", "ed400a610d620d0a", "ed400a610d0a620d0a0d0a");
    row("last line without its end", "ed40", "ed400d0a0d0a");
}

// A read text written back with its kept bytes gives the file's bytes, with only the line ends
// that every write makes (CR LF for a lone CR, and one at the end); without them, the same only
// where nothing was kept.
void TestTextFile::writeBackKeptBytes() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QFETCH(qsizetype, pieceSize);
    QVERIFY(store(path(u"in.txt"_s), file));
    KeptBytes kept;
    const orv::core::Result<QString> text = ReadTextFile(path(u"in.txt"_s), &kept);
    QVERIFY(text.ok());
    QCOMPARE(text.value(), ReadTextFile(path(u"in.txt"_s)).value());
    QVERIFY(WriteTextFile(path(u"out.txt"_s), SlicedText(text.value(), kept, pieceSize)).ok());
    QCOMPARE(readBytes(path(u"out.txt"_s)).toHex(' '), saved.toHex(' '));
    QVERIFY(WriteTextFile(path(u"plain.txt"_s), text.value()).ok());
    QCOMPARE(readBytes(path(u"plain.txt"_s)) == saved, kept.codes.empty());
}

void TestTextFile::writeLargeTextAcrossPieces() {
    // Texts are encoded in pieces of 64 Ki characters: a surrogate pair and a lone lead
    // byte's stand-in followed by a duplicate code sit on the boundaries.
    const qsizetype piece = 64 * 1024;
    QString text(piece - 1, u'a');
    text += u"\U0001F600"_s;
    text += QString(piece - 2, u'\u3042');
    text += orv::codec::decode(QByteArray::fromHex("81FA4A"));
    text += QString(piece, u'b');
    QVERIFY(WriteTextFile(path(u"big.txt"_s), text).ok());
    QCOMPARE(readBytes(path(u"big.txt"_s)), orv::codec::encode(text) + "\r\n");
    QVERIFY(readBytes(path(u"big.txt"_s)).contains(QByteArray::fromHex("81FA4A")));
}

// A long text is encoded in segments on several threads, each cut right after a character
// below 0x80, and written where its bytes go: the file is what one encoder writes, kept codes
// included, however the pieces fall against the cuts. A text with no such character for longer
// than a segment may be is written piece by piece.
void TestTextFile::writeLongTextsInSegments_data() {
    QTest::addColumn<QByteArray>("block"); // repeated to a long file, whose lines all end in CR LF
    QTest::addColumn<qsizetype>("copies");
    const QByteArray lines = QByteArray::fromHex("8790ed40fa54 0d0a" // codes kept
                                                 "7a81 0a 0d0a"      // lead byte before an LF
                                                 "78 0a 79 0d0a"     // a lone LF in a line
                                                 "81 0d0a"           // lead byte at a line end
                                                 "80a0fdfe 0d0a"     // bytes of no character
                                                 "81fa4a 0d0a");     // lone lead, then a duplicate
    QTest::newRow("short lines with kept codes") << lines << qsizetype(9 << 20) / 20;
    // Runs of two-byte characters longer than a segment between the places to cut.
    const QByteArray kanji = QByteArray::fromHex("88ea").repeated(3 << 19);
    QTest::newRow("stretches longer than a segment")
        << kanji + QByteArray::fromHex("78 ed40 0d0a") << qsizetype(7);
    QTest::newRow("no place to cut") << kanji.repeated(6) + "\r\n"_ba << qsizetype(1);
}

void TestTextFile::writeLongTextsInSegments() {
    QFETCH(QByteArray, block);
    QFETCH(qsizetype, copies);
    const QByteArray bytes = block.repeated(copies);
    QVERIFY(store(path(u"long.txt"_s), bytes));
    KeptBytes kept;
    const orv::core::Result<QString> text = ReadTextFile(path(u"long.txt"_s), &kept);
    QVERIFY(text.ok());
    for (const qsizetype size : {qsizetype(0), qsizetype((1 << 20) + 1), qsizetype(4093)}) {
        bool whole = false;
        QVERIFY(WriteTextFile(path(u"saved.txt"_s), SlicedText(text.value(), kept, size),
                              {true, &whole})
                    .ok());
        QVERIFY(whole);
        const QByteArray saved = readBytes(path(u"saved.txt"_s));
        if (saved != bytes + "\r\n") {
            qsizetype at = 0;
            while (at < saved.size() && at < bytes.size() && saved[at] == bytes[at])
                ++at;
            QFAIL(qPrintable(
                u"pieces of %1: byte %2 differs (%3 bytes written, %4 expected)"_s.arg(size)
                    .arg(at)
                    .arg(saved.size())
                    .arg(bytes.size() + 2)));
        }
    }
}

// Whether a write put '?' for a character, long text or short, told by the write itself.
void TestTextFile::writeTellsOfReplacedCharacters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("whole");
    const QString line = u"\u8868\u793A a\r\n"_s;
    const QString longText = line.repeated((9 << 20) / line.size());
    QTest::newRow("long, whole") << longText << true;
    QTest::newRow("long, a character far in replaced")
        << QString(longText).insert(longText.size() - 100, u"\U0001F600"_s) << false;
    QTest::newRow("long, a character the code page lacks")
        << QString(longText).insert(5 << 20, u"\uFEFF"_s) << false;
    QTest::newRow("short, whole") << line << true;
    QTest::newRow("short, replaced") << line + u"\U0001F600"_s << false;
}

void TestTextFile::writeTellsOfReplacedCharacters() {
    QFETCH(QString, text);
    QFETCH(bool, whole);
    const KeptBytes none;
    bool told = !whole;
    QVERIFY(WriteTextFile(path(u"out.txt"_s), SlicedText(text, none, 0), {true, &told}).ok());
    QCOMPARE(told, whole);
    QCOMPARE(told, orv::codec::encodesWhole(text));
    QVERIFY(readBytes(path(u"out.txt"_s)) == orv::codec::encode(text) + "\r\n");
}

void TestTextFile::writeReplacesALongerFile() {
    QVERIFY(store(path(u"doc.txt"_s), QByteArray(10000, 'o')));
    QVERIFY(WriteTextFile(path(u"doc.txt"_s), u"new"_s).ok());
    QCOMPARE(readBytes(path(u"doc.txt"_s)), "new\r\n"_ba);
}

void TestTextFile::readThenWriteAddsOneLineEnd() {
    // Every character kind, undecodable bytes included, comes back as the same bytes.
    const QByteArray bytes = QByteArray::fromHex("955C8160B1A0FDF0408740FA40") + "\\~|\r\n" +
                             QByteArray::fromHex("8540EF81FC") + "\r\n";
    QVERIFY(store(path(u"doc.txt"_s), bytes));
    const orv::core::Result<QString> text = ReadTextFile(path(u"doc.txt"_s));
    QVERIFY(text.ok());
    QVERIFY(WriteTextFile(path(u"doc.txt"_s), text.value()).ok());
    QCOMPARE(readBytes(path(u"doc.txt"_s)), bytes + "\r\n");
}

void TestTextFile::writeKeepsPermissions() {
    const QString file = path(u"report.txt"_s);
    QVERIFY(store(file, "old"_ba));
    const auto permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    QVERIFY(QFile::setPermissions(file, permissions));
    QVERIFY(WriteTextFile(file, u"new"_s).ok());
    QCOMPARE(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), permissions);
    QCOMPARE(readBytes(file), "new\r\n"_ba);
}

void TestTextFile::writeThroughASymlinkReplacesItsTarget() {
#ifdef Q_OS_UNIX
    QVERIFY(store(path(u"target.txt"_s), "old"_ba));
    QVERIFY(QFile::link(path(u"target.txt"_s), path(u"link.txt"_s)));
    QVERIFY(WriteTextFile(path(u"link.txt"_s), u"new"_s).ok());
    QVERIFY(QFileInfo(path(u"link.txt"_s)).isSymLink());
    QCOMPARE(readBytes(path(u"target.txt"_s)), "new\r\n"_ba);
#else
    QSKIP("symbolic links are a Unix matter here");
#endif
}

void TestTextFile::failedWriteLeavesTheOldFile() {
#ifdef Q_OS_UNIX
    // A file size limit makes the write fail part-way, as a full disk would.
    const QString file = path(u"report.txt"_s);
    QVERIFY(store(file, "old report\r\n"_ba));
    orv::core::Status status = orv::core::success();
    {
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        status = WriteTextFile(file, QString(100000, u'\u3042'));
    }

    QVERIFY(!status.ok());
    QCOMPARE(status.failure().path, file);
    QCOMPARE(status.failure().what, u"ファイルに書き込めませんでした。"_s);
    QCOMPARE(status.failure().reason, u"ファイルが大きすぎます。"_s);
    QCOMPARE(readBytes(file), "old report\r\n"_ba);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"report.txt"_s});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestTextFile::writeIntoAFolderThatRefusesNewFiles() {
#ifdef Q_OS_UNIX
    const LockedFolder locked(path(u"locked"_s), "old report, longer than the new one\r\n"_ba);
    QVERIFY(locked.ok());
    orv::core::Status status = orv::core::success();
    orv::core::Status fresh = orv::core::success();
    {
        Unprivileged user;
        QVERIFY(user.ok());
        status = WriteTextFile(locked.file(), u"new"_s);
        fresh = WriteTextFile(locked.folder() + u"/other.txt"_s, u"new"_s);
    }
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.failure().reason));
    QCOMPARE(readBytes(locked.file()), "new\r\n"_ba);
    QCOMPARE(QFile::permissions(locked.file()) & LockedFolder::kEveryoneWrites,
             LockedFolder::kEveryoneWrites);
    // A new file cannot be made there at all, and the failure says why.
    QVERIFY(!fresh.ok());
    QCOMPARE(fresh.failure().reason, u"アクセスが拒否されました。"_s);
    QCOMPARE(QDir(locked.folder()).entryList(QDir::Files), QStringList{u"report.txt"_s});
#else
    QSKIP("needs Unix permissions");
#endif
}

void TestTextFile::failures_data() {
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("read: no file") << false << u"missing.txt"_s << u"ファイルが見つかりません。"_s;
    QTest::newRow("read: no folder")
        << false << u"nofolder/quiz.orv"_s << u"ファイルが見つかりません。"_s;
    QTest::newRow("read: a folder")
        << false << u"folder"_s << u"ファイルではなくフォルダーが指定されています。"_s;
    QTest::newRow("read: a folder with its separator")
        << false << u"folder/"_s << u"ファイルではなくフォルダーが指定されています。"_s;
    QTest::newRow("read: a file on the way")
        << false << u"plain.txt/quiz.orv"_s << u"パスの途中にフォルダーではないものがあります。"_s;
    QTest::newRow("read: no name") << false << QString() << u"ファイル名が指定されていません。"_s;
    QTest::newRow("read: NUL in the name")
        << false << u"plain.txt\u0000x"_s << u"ファイル名に使えない文字が含まれています。"_s;
    QTest::newRow("write: no name") << true << QString() << u"ファイル名が指定されていません。"_s;
    QTest::newRow("write: NUL in the name, not the file before it")
        << true << u"plain.txt\u0000x"_s << u"ファイル名に使えない文字が含まれています。"_s;
    QTest::newRow("write: no folder")
        << true << u"nofolder/report.txt"_s << u"保存先のフォルダーが見つかりません。"_s;
    QTest::newRow("write: a folder")
        << true << u"folder"_s << u"ファイルではなくフォルダーが指定されています。"_s;
    QTest::newRow("write: a file on the way")
        << true << u"plain.txt/report.txt"_s << u"パスの途中にフォルダーではないものがあります。"_s;
}

void TestTextFile::failures() {
    QFETCH(bool, writing);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QVERIFY(QDir().mkdir(path(u"folder"_s)));
    QVERIFY(store(path(u"plain.txt"_s), "plain"_ba));
    const QStringList entries =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const QString target = name.isEmpty() ? QString() : path(name);

    const int before = openFiles();
    orv::core::Failure failure;
    if (writing) {
        const orv::core::Status status = WriteTextFile(target, u"text"_s);
        QVERIFY(!status.ok());
        failure = status.failure();
    } else {
        const orv::core::Result<QString> text = ReadTextFile(target);
        QVERIFY(!text.ok());
        failure = text.failure();
    }
    QCOMPARE(openFiles(), before);
    QCOMPARE(failure.what, writing ? u"ファイルに書き込めませんでした。"_s
                                   : u"ファイルを読み込めませんでした。"_s);
    QCOMPARE(failure.path, target);
    QCOMPARE(failure.reason, reason);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    QCOMPARE(readBytes(path(u"plain.txt"_s)), "plain"_ba);
}

void TestTextFile::fileTooLargeForMemory() {
    // A sparse file whose text would need more memory than any machine has.
    const QString file = path(u"huge.txt"_s);
    QVERIFY(store(file, "a"_ba));
    if (!QFile::resize(file, qint64(1) << 43)) {
        ORV_SKIP_MISSING(u"the file system takes no sparse file of 8 TiB"_s);
    }
    const orv::core::Result<QString> text = ReadTextFile(file);
    QVERIFY(!text.ok());
    QCOMPARE(text.failure().path, file);
    QCOMPARE(text.failure().reason, u"ファイルが大きすぎて、メモリに読み込めません。"_s);
}

void TestTextFile::refusedAccess_data() {
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QFile::Permissions>("permissions");

    QTest::newRow("read: a file nobody may read") << false << QFile::Permissions(QFile::WriteOwner);
    QTest::newRow("write: a read-only file")
        << true << (QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

void TestTextFile::refusedAccess() {
#ifdef Q_OS_UNIX
    QFETCH(bool, writing);
    QFETCH(QFile::Permissions, permissions);
    // The folder lets anybody make files, so only the file's own permissions refuse.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7777)));
    const QString file = path(u"quiz.orv"_s);
    QVERIFY(store(file, "#title:x\r\n"_ba));
    QVERIFY(QFile::setPermissions(file, permissions));
    orv::core::Failure failure;
    {
        Unprivileged user;
        QVERIFY(user.ok());
        if (writing) {
            const orv::core::Status status = WriteTextFile(file, u"new"_s);
            QVERIFY(!status.ok());
            failure = status.failure();
        } else {
            const orv::core::Result<QString> text = ReadTextFile(file);
            QVERIFY(!text.ok());
            failure = text.failure();
        }
    }
    QCOMPARE(failure.reason, u"アクセスが拒否されました。"_s);
    QCOMPARE(failure.path, file);
    // Readable again, for a test that does not run as root.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(readBytes(file), "#title:x\r\n"_ba);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"quiz.orv"_s});
#else
    QSKIP("needs Unix permissions");
#endif
}

void TestTextFile::fullDiskNeverReplacesTheOldFile_data() {
    QTest::addColumn<int>("disk");
    QTest::addColumn<bool>("inPlace");
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("full");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<bool>("segments"); // lines: a long text is written in segments

    // On tmpfs and on a real ext4 file system, which keeps what a failed reservation grew.
    for (const smalldisk::Kind kind : {smalldisk::Kind::Tmpfs, smalldisk::Kind::Ext4}) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(smalldisk::kindName(kind)) +
                                            u": "_s + QString::fromUtf8(name)))
                   << int(kind);
        };
        // Below and above Qt's 16 KiB write buffer and our 64 Ki-character pieces.
        row("replacing: 100 bytes") << false << 50 << true << false << false;
        row("replacing: 12 KiB") << false << 6 * 1024 << true << false << false;
        row("replacing: 300 KiB") << false << 150 * 1024 << true << false << false;
        row("in place: 6 KiB, more than the old file's page")
            << true << 3 * 1024 << true << false << false;
        row("in place: 300 KiB") << true << 150 * 1024 << true << false << false;
        // The old file's own room is enough for a shorter text.
        row("in place: shorter than the old file") << true << 8 << true << true << false;
        // Room on the disk: the reservation grows the file, and the text takes it.
        row("in place, not full: 300 KiB") << true << 150 * 1024 << false << true << false;
        // Written in segments on several threads, whose writes fail one after the other.
        row("replacing: 18 MiB in segments") << false << 9 * 1024 * 1024 << false << false << true;
    }
}

void TestTextFile::fullDiskNeverReplacesTheOldFile() {
#ifdef Q_OS_UNIX
    QFETCH(int, disk);
    QFETCH(bool, inPlace);
    QFETCH(int, characters);
    QFETCH(bool, full);
    QFETCH(bool, fits);
    QFETCH(bool, segments);
    const auto kind = smalldisk::Kind(disk);
    const QByteArray old = "old report, kept whole\r\n"_ba;
    QString text(characters, u'\u3042');
    for (qsizetype at = 63; segments && at < text.size(); at += 64)
        text[at] = u'\n';
    // ext4 wants 2 MiB for its journal.
    const qint64 size = kind == smalldisk::Kind::Ext4 ? 2 * 1024 * 1024 : 1024 * 1024;
    const auto scenario = [&](const QString& disk) {
        const QString folder = disk + u"/reports"_s;
        const QString file = folder + u"/report.txt"_s;
        QDir().mkdir(folder);
        store(file, old);
        if (full)
            smalldisk::fill(disk);
        if (inPlace) {
            // A folder that refuses new files: the file can only be written in place.
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            if (!smalldisk::dropOverride())
                return QByteArray();
        }
        const KeptBytes none;
        return pack(segments ? WriteTextFile(file, SlicedText(text, none, 0), {true})
                             : WriteTextFile(file, text),
                    file);
    };
    const SmallDiskRun run = smalldisk::run(m_dir->path(), size, scenario, kind);
    if (!run.skipped.isEmpty()) {
        ORV_SKIP_MISSING(u"no small %1 disk: "_s.arg(QLatin1String(smalldisk::kindName(kind))) +
                         run.skipped);
    }
    const WriteOutcome outcome = unpack(run.output);
    QCOMPARE(outcome.entries, QStringList{u"report.txt"_s});
    if (fits) {
        QVERIFY2(outcome.ok, qPrintable(outcome.reason));
        QCOMPARE(outcome.contents, orv::codec::encode(text) + "\r\n");
        return;
    }
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.reason, u"ディスクの空き容量が足りません。"_s);
    QCOMPARE(outcome.contents, old);
#else
    QSKIP("a tmpfs of a given size is a Linux matter");
#endif
}

void TestTextFile::writeInPlaceUnderASizeLimitChangesNothing() {
#ifdef Q_OS_UNIX
    // The folder refuses new files; the old file is longer than the file size limit, so its
    // room is there, but the copy of its old bytes cannot be kept: it is not written at all.
    const LockedFolder locked(path(u"locked"_s), QByteArray(8192, 'o'));
    QVERIFY(locked.ok());
    orv::core::Status status = orv::core::success();
    {
        Unprivileged user;
        QVERIFY(user.ok());
        FileSizeLimit limit(4096);
        QVERIFY(limit.ok());
        status = WriteTextFile(locked.file(), QString(6000, u'n'));
    }
    QVERIFY(!status.ok());
    QCOMPARE(status.failure().what, u"ファイルに書き込めませんでした。"_s);
    QCOMPARE(status.failure().reason,
             u"書き換える前の内容の控えを「%1」に保存できないため、ファイルは書き換えていません。"
             u"ファイルが大きすぎます。"_s.arg(QDir::toNativeSeparators(originals())));
    QCOMPARE(readBytes(locked.file()), QByteArray(8192, 'o'));
    QCOMPARE(QDir(originals()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
#else
    QSKIP("needs a file size limit");
#endif
}

void TestTextFile::onlyRegularFilesAreReadOrWritten_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");

    const QString pipe = u"ファイルではなく名前付きパイプ（FIFO）が指定されています。"_s;
    const QString device = u"ファイルではなくデバイスが指定されています。"_s;
    QTest::newRow("named pipe") << u"fifo"_s << pipe;
    QTest::newRow("link to a named pipe") << u"link to fifo"_s << pipe;
    QTest::newRow("link to /dev/zero") << u"link to zero"_s << device;
    QTest::newRow("device node") << u"device"_s << device;
    QTest::newRow("socket") << u"socket"_s << u"ファイルではなくソケットが指定されています。"_s;
}

void TestTextFile::onlyRegularFilesAreReadOrWritten() {
#ifdef Q_OS_UNIX
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString node = path(u"node"_s);
    const QByteArray nodeBytes = QFile::encodeName(node);
    int socketFd = -1;
    if (kind.contains(u"fifo"_s)) {
        QCOMPARE(::mkfifo(nodeBytes.constData(), 0666), 0);
    } else if (kind == u"link to zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, node));
    } else if (kind == u"device"_s) {
        // A node of its own for the null device, so that nothing else is at stake.
        if (::mknod(nodeBytes.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            ORV_SKIP_MISSING(u"making a device node needs root"_s);
    } else {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(nodeBytes.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, nodeBytes.constData(), size_t(nodeBytes.size()));
        QCOMPARE(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    QString target = node;
    if (kind.startsWith(u"link to fifo"_s)) {
        target = path(u"quiz.orv"_s);
        QVERIFY(QFile::link(node, target));
    }
    const mode_t before = statOf(node).st_mode;
    orv::core::Result<QString> read = QString();
    orv::core::Status written = orv::core::success();
    {
        NoHang guard;
        read = ReadTextFile(target);
        written = WriteTextFile(target, u"text"_s);
    }
    if (socketFd >= 0)
        ::close(socketFd);
    QVERIFY(!read.ok());
    QCOMPARE(read.failure().reason, reason);
    QCOMPARE(read.failure().what, u"ファイルを読み込めませんでした。"_s);
    QVERIFY(!written.ok());
    QCOMPARE(written.failure().reason, reason);
    QCOMPARE(written.failure().path, target);
    // The node is still what it was, and nothing was made beside it.
    QCOMPARE(statOf(node).st_mode, before);
    QCOMPARE(QDir(m_dir->path())
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                 .size(),
             target == node ? 1 : 2);
#else
    QSKIP("special files are a Unix matter");
#endif
}

void TestTextFile::replacedFileKeepsOwnerModeAndAttributes() {
#ifdef Q_OS_UNIX
    const QString file = path(u"quiz.orv"_s);
    const QByteArray bytes = QFile::encodeName(file);
    QVERIFY(store(file, "old"_ba));
    const bool root = ::geteuid() == 0;
    if (root)
        QCOMPARE(::chown(bytes.constData(), 1234, 2345), 0);
    // Read-only: only root writes it, and it stays read-only.
    const mode_t mode = root ? 0444 : 0640;
    QCOMPARE(::chmod(bytes.constData(), mode), 0);
    const bool attributes = ::setxattr(bytes.constData(), "user.origin", "club", 4, 0) == 0;
    const struct stat before = statOf(file);

    const orv::core::Status status = WriteTextFile(file, u"new"_s);
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.failure().reason));
    QCOMPARE(readBytes(file), "new\r\n"_ba);
    const struct stat after = statOf(file);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    if (attributes) {
        char value[16] = {};
        QCOMPARE(::getxattr(bytes.constData(), "user.origin", value, sizeof value), ssize_t(4));
        QCOMPARE(QByteArray(value), "club"_ba);
    }
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"quiz.orv"_s});
    if (!root)
        ORV_SKIP_MISSING(u"the owner part needs root: mode and attributes were kept"_s);
    if (!attributes)
        ORV_SKIP_MISSING(u"the file system takes no user attributes: owner and mode were kept"_s);
#else
    QSKIP("needs Unix owners");
#endif
}

void TestTextFile::writeKeepsHardLinksTogether() {
#ifdef Q_OS_UNIX
    const QString file = path(u"quiz.orv"_s);
    const QString other = path(u"copy.orv"_s);
    QVERIFY(store(file, "old text, longer than the new one"_ba));
    QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
    const ino_t inode = statOf(file).st_ino;
    QVERIFY(WriteTextFile(file, u"new"_s).ok());
    QCOMPARE(readBytes(other), "new\r\n"_ba);
    QCOMPARE(statOf(file).st_ino, inode);
    QCOMPARE(statOf(other).st_nlink, nlink_t(2));
#else
    QSKIP("needs Unix hard links");
#endif
}

void TestTextFile::writeKeepsAnotherUsersFileTheirs() {
#ifdef Q_OS_UNIX
    if (::geteuid() != 0)
        ORV_SKIP_MISSING(u"needs root to make another user's file"_s);
    // A folder anybody may write in, a file of root's that anybody may write.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7777)));
    const QString file = path(u"shared.txt"_s);
    QVERIFY(store(file, "old"_ba));
    QVERIFY(QFile::setPermissions(file, QFile::Permissions(0x6666)));
    orv::core::Status status = orv::core::success();
    {
        Unprivileged user;
        QVERIFY(user.ok());
        status = WriteTextFile(file, u"new"_s);
    }
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.failure().reason));
    QCOMPARE(readBytes(file), "new\r\n"_ba);
    QCOMPARE(statOf(file).st_uid, uid_t(0));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"shared.txt"_s});
#else
    QSKIP("needs Unix owners");
#endif
}

ORV_TEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
