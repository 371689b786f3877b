#include "common/codec/cp932.h"
#include "tests/support/skips.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <iconv.h>

#include <cerrno>

using namespace orv::codec;
using namespace Qt::StringLiterals;

namespace {

// glibc's "CP932" converter, one conversion at a time; it stops at every byte that forms no
// character, which is what tells the codes it lacks.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (valid()) {
            iconv_close(m_cd);
        }
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return m_cd != iconv_t(-1); }

    // The converted bytes, or nothing when the input does not convert whole.
    std::optional<QByteArray> convert(const QByteArray& in) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        QByteArray out(16, '\0');
        char* inPtr = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        char* outPtr = out.data();
        size_t outLeft = size_t(out.size());
        if (iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0) {
            return std::nullopt;
        }
        if (iconv(m_cd, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) {
            return std::nullopt;
        }
        out.truncate(out.size() - qsizetype(outLeft));
        return out;
    }

private:
    iconv_t m_cd;
};

QString hexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex().toUpper());
}

QString codePoints(const QString& text) {
    QStringList list;
    for (char32_t c : text.toUcs4()) {
        list << u"U+%1"_s.arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
    }
    return list.join(u' ');
}

// The differences from glibc that we mean:
// - 80, A0, FD, FE and FF are characters in Windows' code page 932 (U+0080, U+F8F0 to
//   U+F8F3, as Python's cp932 decodes them) and glibc has none of them, in either direction;
// - the stand-ins U+F781 to U+F7FC of lone lead bytes are ours, so that undecodable bytes
//   come back when a text is saved; glibc knows no such characters.
bool singleByteWindowsHas(quint8 b) {
    return b == 0x80 || b == 0xA0 || b >= 0xFD;
}

bool knownDecodeDifference(const QByteArray& bytes) {
    return bytes.size() == 1 && singleByteWindowsHas(quint8(bytes[0]));
}

bool knownEncodeDifference(char16_t c, const QByteArray& ours) {
    if (c == 0x80 || (c >= 0xF8F0 && c <= 0xF8F3)) {
        return ours.size() == 1 && singleByteWindowsHas(quint8(ours[0]));
    }
    return c >= 0xF781 && c <= 0xF7FC && ours == QByteArray(1, char(c - 0xF700));
}

} // namespace

class TestCp932Table : public QObject {
    Q_OBJECT

private slots:
    void regeneratingGivesTheCommittedTable();
    void tableAgreesWithGlibc();
};

void TestCp932Table::regeneratingGivesTheCommittedTable() {
    const QString python = QStandardPaths::findExecutable(u"python3"_s);
    if (python.isEmpty()) {
        ORV_SKIP_MISSING(u"python3 is not installed"_s);
    }
    const QString source = QStringLiteral(ORV_SOURCE_DIR "/common/codec/");
    const QString output = QStringLiteral(ORV_BINARY_DIR "/cp932_table.regenerated.cpp");
    QFile::remove(output);
    QProcess generator;
    generator.start(python, {source + u"gen_cp932_table.py"_s, output});
    QVERIFY(generator.waitForFinished(120000));
    QCOMPARE(generator.exitStatus(), QProcess::NormalExit);
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());

    QFile committed(source + u"cp932_table.cpp"_s);
    QFile regenerated(output);
    QVERIFY(committed.open(QIODevice::ReadOnly));
    QVERIFY(regenerated.open(QIODevice::ReadOnly));
    const QByteArray expected = committed.readAll();
    const QByteArray actual = regenerated.readAll();
    QVERIFY(!actual.isEmpty());
    QVERIFY2(actual == expected, "the committed table differs from the generator's output");
}

void TestCp932Table::tableAgreesWithGlibc() {
    Iconv decoder("UTF-16LE", "CP932");
    Iconv encoder("CP932", "UTF-16LE");
    if (!decoder.valid() || !encoder.valid()) {
        ORV_SKIP_MISSING(u"glibc's CP932 converter is not available"_s);
    }
    QStringList differences;

    const auto decodeBoth = [&](const QByteArray& bytes) {
        const QString ours = orv::codec::decode(bytes);
        const auto theirs = decoder.convert(bytes);
        const QString glibc =
            theirs ? QString::fromUtf16(reinterpret_cast<const char16_t*>(theirs->constData()),
                                        theirs->size() / 2)
                   : QString();
        // Where glibc stops, our decoding must be the lossless stand-in for each lead byte.
        const bool ourStandIn =
            ours.size() == 2 || (ours.size() == 1 && bytes.size() == 1 &&
                                 ours[0].unicode() >= 0xF781 && ours[0].unicode() <= 0xF7FC);
        if (theirs ? ours != glibc : !ourStandIn && !knownDecodeDifference(bytes)) {
            differences << u"decode %1: ours %2, glibc %3"_s.arg(
                hexOf(bytes), codePoints(ours), theirs ? codePoints(glibc) : u"none"_s);
        }
    };
    for (int b = 0; b < 0x100; ++b) {
        decodeBoth(QByteArray(1, char(b)));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0) {
            continue;
        }
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            decodeBoth(QByteArray(pair, 2));
        }
    }
    for (int c = 0x80; c <= 0xFFFF; ++c) {
        if (QChar::isSurrogate(char32_t(c))) {
            continue;
        }
        const QString text{QChar(char16_t(c))};
        const QByteArray ours = orv::codec::encode(text);
        const auto theirs =
            encoder.convert(QByteArray(reinterpret_cast<const char*>(text.utf16()), 2));
        if (theirs ? ours != *theirs : ours != "?" && !knownEncodeDifference(char16_t(c), ours)) {
            differences << u"encode U+%1: ours %2, glibc %3"_s.arg(c, 4, 16, QLatin1Char('0'))
                               .arg(hexOf(ours), theirs ? hexOf(*theirs) : u"none"_s);
        }
    }
    for (const QString& d : differences) {
        qInfo().noquote() << d;
    }
    QCOMPARE(differences.size(), 0);
}

ORV_TEST_APPLESS_MAIN(TestCp932Table)
#include "tst_cp932table.moc"
