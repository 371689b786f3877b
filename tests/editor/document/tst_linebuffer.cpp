#include "editor/document/linebuffer.h"

#include "tests/support/testfiles.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <QTest>
#include <memory>
#include <utility>
#include <vector>

#include <algorithm>
#include <functional>

using namespace orv::editor::document;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(orv::editor::document::LineEnd)

namespace {

// The lines of a flat string, found one character at a time: the model that the buffer must
// agree with.
struct ModelLine {
    QString text;
    LineEnd end;
    qsizetype start;
};

QList<ModelLine> modelLines(const QString& s) {
    QList<ModelLine> lines;
    QString current;
    qsizetype start = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        LineEnd end = LineEnd::None;
        if (c == u'\r' && i + 1 < s.size() && s.at(i + 1) == u'\n') {
            end = LineEnd::CrLf;
            ++i;
        } else if (c == u'\r') {
            end = LineEnd::Cr;
        } else if (c == u'\n') {
            end = LineEnd::Lf;
        } else {
            current += c;
            continue;
        }
        lines.append({current, end, start});
        current.clear();
        start = i + 1;
    }
    lines.append({current, LineEnd::None, start});
    return lines;
}

QString endName(LineEnd end) {
    switch (end) {
    case LineEnd::CrLf:
        return QStringLiteral("CrLf");
    case LineEnd::Lf:
        return QStringLiteral("Lf");
    case LineEnd::Cr:
        return QStringLiteral("Cr");
    case LineEnd::None:
        break;
    }
    return QStringLiteral("None");
}

// "line|line|…" and "End,End,…" of the buffer, for table rows that spell the lines out.
QString joinedLines(const LineBuffer& buffer) {
    QStringList lines;
    for (qsizetype i = 0; i < buffer.lineCount(); ++i)
        lines << buffer.line(i).toString();
    return lines.join(u'|');
}

QString joinedEnds(const LineBuffer& buffer) {
    QStringList ends;
    for (qsizetype i = 0; i < buffer.lineCount(); ++i)
        ends << endName(buffer.lineEnd(i));
    return ends.join(u',');
}

// 8 is the smallest size at which blocks merge (under a quarter).
const QList<int> kBlockSizes = {1, 2, 3, 4, 8, LineBuffer::kDefaultBlockSize};

// Everything the buffer tells about its text, against the model: the text, its lines and
// ends, line starts and the line of every position, pieces of the text and searches.
void compareWithModel(const LineBuffer& buffer, const QString& model, QRandomGenerator& random) {
    QVERIFY(buffer.checkConsistency());
    QCOMPARE(buffer.text(), model);
    QCOMPARE(buffer.length(), model.size());
    QCOMPARE(buffer.isEmpty(), model.isEmpty());
    const QList<ModelLine> lines = modelLines(model);
    QCOMPARE(buffer.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(buffer.lineLength(i), lines[i].text.size());
        const qsizetype column = random.bounded(lines[i].text.size() + 1);
        const qsizetype reach = random.bounded(8);
        const LineBuffer::LinePart part = buffer.linePart(i, column, reach);
        QCOMPARE(part.from, std::max<qsizetype>(0, column - reach));
        QCOMPARE(part.text, lines[i].text.mid(part.from, column + reach - part.from));
        QCOMPARE(buffer.line(i).toString(), lines[i].text);
        QCOMPARE(buffer.lineEnd(i), lines[i].end);
        QCOMPARE(buffer.lineStart(i), lines[i].start);
        QCOMPARE(buffer.position(i, lines[i].text.size()), lines[i].start + lines[i].text.size());
    }
    qsizetype expectedLine = 0;
    // Positions with each line end counted as one: a CR LF counts one, a place between its CR
    // and LF is the place before it.
    qsizetype crLfsBefore = 0;
    QCOMPARE(buffer.lfLength(), model.size() - model.count(QStringLiteral("\r\n")));
    for (qsizetype position = 0; position <= model.size(); ++position) {
        while (expectedLine + 1 < lines.size() && lines[expectedLine + 1].start <= position)
            ++expectedLine;
        QCOMPARE(buffer.lineOf(position), expectedLine);
        const bool insideCrLf = position > 0 && position < model.size() &&
                                model.at(position - 1) == u'\r' && model.at(position) == u'\n';
        if (position >= 2 && model.at(position - 2) == u'\r' && model.at(position - 1) == u'\n')
            ++crLfsBefore;
        const qsizetype lf = insideCrLf ? position - 1 - crLfsBefore : position - crLfsBefore;
        QCOMPARE(buffer.lfPosition(position), lf);
        if (!insideCrLf)
            QCOMPARE(buffer.positionFromLf(lf), position);
    }
    for (int k = 0; k < 4; ++k) {
        const qsizetype position = random.bounded(model.size() + 1);
        const qsizetype count = random.bounded(model.size() - position + 1);
        QCOMPARE(buffer.text(position, count), model.mid(position, count));
    }
    QStringList needles = {QStringLiteral("\r\n"),
                           QStringLiteral("\n"),
                           QStringLiteral("\r"),
                           QStringLiteral("a\r"),
                           QString(),
                           QStringLiteral("zz")};
    for (int k = 0; k < 6 && !model.isEmpty(); ++k) {
        const qsizetype at = random.bounded(model.size());
        needles << model.mid(at, 1 + random.bounded(6));
    }
    for (const QString& needle : std::as_const(needles)) {
        for (qsizetype from : {qsizetype(0), random.bounded(model.size() + 2)})
            QCOMPARE(buffer.indexOf(needle, from), model.indexOf(needle, from));
    }
}

// What the buffer says the last edit did to its lines, against the lines of the text before
// and after it: one revision more, the lines before the change and after it as they were.
void checkLineChange(const LineBuffer& buffer, const QString& before, quint64 revisionBefore) {
    const LineChange& change = buffer.lastChange();
    QCOMPARE(buffer.revision(), revisionBefore + 1);
    QCOMPARE(change.revision, buffer.revision());
    QVERIFY(!change.whole);
    const QList<ModelLine> old = modelLines(before);
    const QList<ModelLine> now = modelLines(buffer.text());
    QCOMPARE(change.delta, now.size() - old.size());
    QVERIFY(change.first >= 0 && change.first <= change.last && change.last < old.size());
    QVERIFY(change.last + change.delta >= change.first - 1);
    for (qsizetype i = 0; i < change.first; ++i)
        QCOMPARE(now[i].text, old[i].text);
    for (qsizetype i = change.last + 1; i < old.size(); ++i) {
        QCOMPARE(now[i + change.delta].text, old[i].text);
        QCOMPARE(now[i + change.delta].end, old[i].end);
    }
}

// A random piece of text, rich in what makes lines: CR, LF, CR LF, and characters that other
// text boxes take for line breaks or blanks.
QString randomText(QRandomGenerator& random, int maxLength) {
    static const QStringList atoms = {
        QStringLiteral("a"),    QStringLiteral("b"),    QStringLiteral("\r"),
        QStringLiteral("\n"),   QStringLiteral("\r\n"), QString(QChar(0x2028)),
        QString(QChar(0x2029)), QString(QChar(0x00A0)), QStringLiteral("あ"),
        QStringLiteral("😀"), // a surrogate pair
        QString(QChar(0xD83D)), QStringLiteral("\t"),   QStringLiteral(" ")};
    QString text;
    const int n = int(random.bounded(maxLength + 1));
    for (int i = 0; i < n; ++i)
        text += atoms.at(int(random.bounded(atoms.size())));
    return text;
}

// Where `buffer` has other lines than `expected` (the same text's lines, found in one scan), or
// empty; every `step`th line is compared.
QString differentLines(const LineBuffer& buffer, const LineBuffer& expected, qsizetype step = 1) {
    if (!buffer.checkConsistency())
        return u"inconsistent"_s;
    if (buffer.length() != expected.length() || buffer.lineCount() != expected.lineCount() ||
        buffer.lfLength() != expected.lfLength())
        return u"%1 lines of %2 characters, not %3 of %4"_s.arg(buffer.lineCount())
            .arg(buffer.length())
            .arg(expected.lineCount())
            .arg(expected.length());
    for (qsizetype line = 0; line < expected.lineCount(); line += step) {
        if (buffer.lineStart(line) != expected.lineStart(line) ||
            buffer.line(line) != expected.line(line) ||
            buffer.lineEnd(line) != expected.lineEnd(line))
            return u"line %1 starts at %2, not at %3"_s.arg(line)
                .arg(buffer.lineStart(line))
                .arg(expected.lineStart(line));
    }
    return {};
}

} // namespace

class TestLineBuffer : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void largeTextScannedInPieces();
    void linesFoundInRuns_data();
    void linesFoundInRuns();
    void linesFoundWhileReading_data();
    void linesFoundWhileReading();
    void edits_data();
    void edits();
    void randomEdits_data();
    void randomEdits();
    void randomEditsOnLongLines_data();
    void randomEditsOnLongLines();
    void givenTextIsShared();
    void viewsLongerThanALineWordHolds_data();
    void viewsLongerThanALineWordHolds();
    void givenTextGoesWhenMostlyRemoved_data();
    void givenTextGoesWhenMostlyRemoved();
    void emptyBuffer();
};

void TestLineBuffer::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("ends");
    auto row = [](const char* name, const QString& text, const char* lines, const char* ends) {
        QTest::newRow(name) << text << QString::fromUtf8(lines) << QString::fromLatin1(ends);
    };
    row("empty text, one empty line", "", "", "None");
    row("one line without an end", "abc", "abc", "None");
    row("CR LF", "a\r\nb", "a|b", "CrLf,None");
    row("lone LF", "a\nb", "a|b", "Lf,None");
    row("lone CR", "a\rb", "a|b", "Cr,None");
    row("a text ending in a line end has an empty last line", "a\r\n", "a|", "CrLf,None");
    row("CR CR LF is a lone CR and a CR LF", "\r\r\n", "||", "Cr,CrLf,None");
    row("LF CR is two ends", "\n\r", "||", "Lf,Cr,None");
    row("mixed ends kept as they are", "a\r\nb\nc\rd", "a|b|c|d", "CrLf,Lf,Cr,None");
    row("separators and no-break space are characters",
        QString::fromUtf16(u"a\u2028b\u2029c\u00A0"), "a\u2028b\u2029c\u00A0", "None");
    row("surrogate pair", QStringLiteral("😀\r\n😀"), "😀|😀", "CrLf,None");
}

void TestLineBuffer::lines() {
    QFETCH(QString, text);
    QFETCH(QString, lines);
    QFETCH(QString, ends);
    for (int blockSize : kBlockSizes) {
        const LineBuffer buffer(text, blockSize);
        QVERIFY(buffer.checkConsistency());
        QCOMPARE(buffer.text(), text);
        QCOMPARE(joinedLines(buffer), lines);
        QCOMPARE(joinedEnds(buffer), ends);
    }
}

enum class Told { AsMade, OneShifted, OneMissing };

void TestLineBuffer::linesFoundInRuns_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<qsizetype>>("cuts"); // where runs end, before the text's end
    QTest::addColumn<Told>("told");
    QTest::addColumn<bool>("taken");
    QString many;
    for (int i = 0; i < 300; ++i)
        many += QString(i % 5, u'x') + (i % 3 == 0 ? u"\n"_s : u"\r\n"_s);
    QList<qsizetype> manyCuts;
    for (qsizetype i = many.indexOf(u'\n', 37); i >= 0 && i + 1 < many.size();
         i = many.indexOf(u'\n', i + 40))
        manyCuts << i + 1;
    QTest::newRow("one run") << u"ab\r\n"_s << QList<qsizetype>() << Told::AsMade << true;
    QTest::newRow("runs of CR LF lines")
        << u"ab\r\ncd\r\n\r\n"_s << QList<qsizetype>{4, 8} << Told::AsMade << true;
    QTest::newRow("a lone LF ends a run, a lone CR inside one")
        << u"a\nb\rc\r\r\nd\n\r\n"_s << QList<qsizetype>{2, 10} << Told::AsMade << true;
    QTest::newRow("many runs over many blocks") << many << manyCuts << Told::AsMade << true;
    QTest::newRow("a run not where the text has it")
        << many << manyCuts << Told::OneShifted << false;
    QTest::newRow("a run missing") << many << manyCuts << Told::OneMissing << false;
    QTest::newRow("a run that ends inside a line")
        << u"ab\r\ncd\r\n"_s << QList<qsizetype>{3} << Told::AsMade << false;
    QTest::newRow("a text that does not end with a line end")
        << u"ab\r\ncd"_s << QList<qsizetype>{4} << Told::AsMade << false;
}

// Lines found in runs, told in any order, are those one scan of the whole text finds, with
// every block size; runs that do not make the whole text are not taken.
void TestLineBuffer::linesFoundInRuns() {
    QFETCH(QString, text);
    QFETCH(QList<qsizetype>, cuts);
    QFETCH(Told, told);
    QFETCH(bool, taken);
    cuts.prepend(0);
    cuts.append(text.size());
    for (int blockSize : kBlockSizes) {
        LineScan scan(blockSize);
        scan.start(text.constData(), size_t(cuts.size() - 1));
        for (qsizetype run = cuts.size() - 2; run >= 0; --run) {
            const qsizetype at = cuts[run];
            const qsizetype middle = (cuts.size() - 1) / 2;
            if (run == middle && told == Told::OneMissing)
                continue;
            const qsizetype shift = run == middle && told == Told::OneShifted ? 1 : 0;
            scan.run(size_t(run), QStringView(text).sliced(at, cuts[run + 1] - at), at + shift);
        }
        QVERIFY(!scan.isEmpty());
        LineBuffer buffer(blockSize);
        buffer.setText(text, {}, &scan);
        QCOMPARE(scan.isEmpty(), taken);
        const LineBuffer expected(text, blockSize);
        QCOMPARE(differentLines(buffer, expected), QString());
        // Edited like any other: a line end put into a run's last line and one taken out.
        LineBuffer edited(expected.text(), blockSize);
        for (LineBuffer* b : {&buffer, &edited}) {
            b->insert(text.size() / 2, u"\r\nz");
            b->remove(1, 2);
        }
        QVERIFY(buffer.text() == edited.text());
        QCOMPARE(differentLines(buffer, edited), QString());
    }
}

void TestLineBuffer::linesFoundWhileReading_data() {
    QTest::addColumn<QByteArray>("block"); // repeated to a large file
    QTest::addColumn<QByteArray>("tail");  // once, at its end
    QTest::addColumn<bool>("taken");
    const QByteArray lines = QByteArray::fromHex("8790ed40fa54 0d0a" // codes kept
                                                 "7a81 0a"           // lead byte before an LF
                                                 "78 0a 79 0d0a"     // a lone LF in a line
                                                 "96e2955c82a0 0d"   // a lone CR
                                                 "0d 0d0a"           // CR CR LF
                                                 "0a0a 0d0a");       // lone LFs only
    QTest::newRow("short lines") << lines << "last"_ba << true;
    QTest::newRow("a line far longer than a piece")
        << lines << QByteArray(5 * 1024 * 1024, 'x') + "\r\n"
        << false;
}

// A file read in runs gives the line buffer the lines that a scan of its text finds.
void TestLineBuffer::linesFoundWhileReading() {
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, tail);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(u"large.txt"_s);
    orv::testsupport::writeBytes(path, block.repeated(34 * 1024 * 1024 / block.size()) + tail);
    auto kept = std::make_shared<orv::textfile::KeptBytes>();
    LineScan scan;
    orv::core::Result<QString> text = orv::textfile::ReadTextFile(path, kept.get(), &scan);
    QVERIFY(text.ok());
    QCOMPARE(!scan.isEmpty(), taken);
    LineBuffer buffer;
    buffer.setText(text.value(), kept, &scan);
    QVERIFY(scan.isEmpty());
    // Every 61st line: a run out of its place moves thousands.
    QCOMPARE(differentLines(buffer, LineBuffer(text.value()), 61), QString());
    QCOMPARE(buffer.kept(), kept.get());
}

void TestLineBuffer::edits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("ends");
    auto row = [](const char* name, const QString& text, qsizetype position, qsizetype removed,
                  const QString& inserted, const QString& lines, const char* ends) {
        QTest::newRow(name) << text << position << removed << inserted << lines
                            << QString::fromLatin1(ends);
    };
    row("CR put before a lone LF makes a CR LF", "a\nb", 1, 0, "\r", "a|b", "CrLf,None");
    row("LF put after a lone CR makes a CR LF", "a\rb", 2, 0, "\n", "a|b", "CrLf,None");
    row("text put between CR and LF parts them", "a\r\nb", 2, 0, "x", "a|x|b", "Cr,Lf,None");
    row("LF put between CR and LF", "a\r\nb", 2, 0, "\n", "a||b", "CrLf,Lf,None");
    row("CR put between CR and LF", "a\r\nb", 2, 0, "\r", "a||b", "Cr,CrLf,None");
    row("removing the LF of a CR LF leaves a lone CR", "a\r\nb", 2, 1, "", "a|b", "Cr,None");
    row("removing the CR of a CR LF leaves a lone LF", "a\r\nb", 1, 1, "", "a|b", "Lf,None");
    row("removing what lies between CR and LF joins them", "a\rxy\nb", 2, 2, "", "a|b",
        "CrLf,None");
    row("removing a line end joins the lines", "ab\r\ncd", 2, 2, "", "abcd", "None");
    row("removing the last line end", "ab\r\n", 2, 2, "", "ab", "None");
    row("removing everything", "a\r\nb\nc", 0, 6, "", "", "None");
    row("typing over everything", "a\r\nb\nc", 0, 6, "x", "x", "None");
    row("typing inside a line", "ab\r\ncd", 1, 0, "xy", "axyb|cd", "CrLf,None");
    row("removing inside a line", "abc\r\nd", 1, 1, "", "ac|d", "CrLf,None");
    row("removing a line's characters after a lone CR keeps the ends apart", "a\rxy\r\nb", 2, 2, "",
        "a||b", "Cr,CrLf,None");
    row("line ends typed into a line", "abcd", 2, 0, "\r\n\n", "ab||cd", "CrLf,Lf,None");
    row("half of a surrogate pair", QStringLiteral("😀"), 1, 1, "", QString(QChar(0xD83D)), "None");
}

void TestLineBuffer::edits() {
    QFETCH(QString, text);
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, removed);
    QFETCH(QString, inserted);
    QFETCH(QString, lines);
    QFETCH(QString, ends);
    QString expected = text;
    expected.remove(position, removed).insert(position, inserted);
    for (int blockSize : kBlockSizes) {
        LineBuffer buffer(text, blockSize);
        QVERIFY(buffer.lastChange().whole);
        const quint64 revision = buffer.revision();
        buffer.remove(position, removed);
        if (removed > 0)
            checkLineChange(buffer, text, revision);
        const QString afterRemove = buffer.text();
        const quint64 revisionAfterRemove = buffer.revision();
        buffer.insert(position, inserted);
        if (!inserted.isEmpty())
            checkLineChange(buffer, afterRemove, revisionAfterRemove);
        QVERIFY(buffer.checkConsistency());
        QCOMPARE(buffer.text(), expected);
        QCOMPARE(joinedLines(buffer), lines);
        QCOMPARE(joinedEnds(buffer), ends);
    }
}

void TestLineBuffer::randomEdits_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("chunk");
    QTest::addColumn<quint32>("seed");
    for (int blockSize : kBlockSizes) {
        for (quint32 seed : {1u, 2u, 3u, 4u})
            QTest::addRow("block size %d, seed %u", blockSize, seed)
                << blockSize << LineText::kDefaultChunk << seed;
    }
    // Chunks so small that most edited lines are kept in several: chunk boundaries, and the
    // halves of surrogate pairs, fall everywhere.
    for (int blockSize : {1, LineBuffer::kDefaultBlockSize}) {
        for (int chunk : {1, 2, 5}) {
            for (quint32 seed : {5u, 6u})
                QTest::addRow("block size %d, chunks of %d, seed %u", blockSize, chunk, seed)
                    << blockSize << chunk << seed;
        }
    }
}

// Seeded random inserts and removes, each followed by the whole comparison with the model.
// Snapshots taken on the way keep the text they were taken of, whatever edits follow.
void TestLineBuffer::randomEdits() {
    QFETCH(int, blockSize);
    QFETCH(int, chunk);
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QString model = randomText(random, 40);
    LineBuffer buffer(model, blockSize, chunk);
    compareWithModel(buffer, model, random);
    std::vector<std::pair<std::shared_ptr<const LineBuffer>, QString>> snapshots;
    for (int step = 0; step < 400 && !QTest::currentTestFailed(); ++step) {
        if (step % 7 == 0) {
            if (snapshots.size() == 3)
                snapshots.erase(snapshots.begin());
            snapshots.emplace_back(buffer.snapshot(), model);
        }
        const int kind = int(random.bounded(100));
        QString what;
        const QString before = model;
        const quint64 revision = buffer.revision();
        if (kind < 50) {
            const qsizetype position = random.bounded(model.size() + 1);
            const QString text = randomText(random, kind < 10 ? 30 : 3);
            what = QStringLiteral("insert at %1 of %2").arg(position).arg(text.size());
            model.insert(position, text);
            buffer.insert(position, text);
        } else if (kind < 55) {
            // A line of the buffer itself, handed over as the view that line() gives.
            const qsizetype line = random.bounded(buffer.lineCount());
            const qsizetype position = random.bounded(model.size() + 1);
            const QStringView text = buffer.line(line);
            what = QStringLiteral("insert line %1 at %2").arg(line).arg(position);
            model.insert(position, text.toString());
            buffer.insert(position, text);
        } else if (kind < 95) {
            const qsizetype position = random.bounded(model.size() + 1);
            const qsizetype rest = model.size() - position;
            const qsizetype count =
                random.bounded(std::min<qsizetype>(rest, kind < 60 ? 40 : 3) + 1);
            what = QStringLiteral("remove at %1 of %2").arg(position).arg(count);
            model.remove(position, count);
            buffer.remove(position, count);
        } else if (kind < 98) {
            what = QStringLiteral("remove everything");
            buffer.remove(0, model.size());
            model.clear();
        } else {
            model = randomText(random, 40);
            what = QStringLiteral("set a text of %1").arg(model.size());
            buffer.setText(model);
        }
        compareWithModel(buffer, model, random);
        if (kind >= 98)
            QVERIFY(buffer.lastChange().whole && buffer.revision() == revision + 1);
        else if (model != before)
            checkLineChange(buffer, before, revision);
        else
            QCOMPARE(buffer.revision(), revision);
        for (const auto& [snapshot, text] : snapshots) {
            QCOMPARE(snapshot->text(), text);
            QVERIFY(snapshot->checkConsistency());
        }
        if (QTest::currentTestFailed())
            qWarning("after step %d: %s", step, qPrintable(what));
    }
}

void TestLineBuffer::randomEditsOnLongLines_data() {
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<int>("chunk");
    for (int blockSize : {2, LineBuffer::kDefaultBlockSize}) {
        for (int chunk : {LineText::kDefaultChunk, 300})
            QTest::addRow("block size %d, chunks of %d", blockSize, chunk) << blockSize << chunk;
    }
}

// Lines long enough that searches look into the given text's runs directly; needles taken
// around each edit cross the places where a run ends and an edited line begins.
void TestLineBuffer::randomEditsOnLongLines() {
    QFETCH(int, blockSize);
    QFETCH(int, chunk);
    QRandomGenerator random(932);
    QString model;
    for (int line = 0; line < 60; ++line) {
        // One line longer than the default chunks' limit, so that its edits keep it in chunks.
        const int length = line == 30 ? 70000 : int(random.bounded(line % 7 == 0 ? 9000 : 300));
        for (int i = 0; i < length; ++i)
            model += QChar(u'a' + char16_t(random.bounded(3)));
        model += line % 3 == 0 ? QStringLiteral("\r\n") : QStringLiteral("\n");
    }
    LineBuffer buffer(model, blockSize, chunk);
    const std::shared_ptr<const LineBuffer> before = buffer.snapshot();
    const QString given = model;
    for (int step = 0; step < 120 && !QTest::currentTestFailed(); ++step) {
        // Every other edit in the long line.
        const qsizetype position =
            step % 2 ? std::min(model.size(), buffer.lineStart(30) + random.bounded(70000))
                     : random.bounded(model.size() + 1);
        if (random.bounded(2)) {
            const QString text = randomText(random, 4);
            model.insert(position, text);
            buffer.insert(position, text);
        } else {
            const qsizetype count =
                random.bounded(std::min<qsizetype>(model.size() - position, 8) + 1);
            model.remove(position, count);
            buffer.remove(position, count);
        }
        QVERIFY(buffer.checkConsistency());
        QCOMPARE(buffer.length(), model.size());
        for (int k = 0; k < 8; ++k) {
            const qsizetype at = std::max<qsizetype>(0, position - random.bounded(12));
            const QString needle = model.mid(at, 1 + random.bounded(24));
            const qsizetype from = std::max<qsizetype>(0, at - random.bounded(20000));
            QCOMPARE(buffer.indexOf(needle, from), model.indexOf(needle, from));
        }
        QCOMPARE(buffer.indexOf(QStringLiteral("absent!")), qsizetype(-1));
    }
    QCOMPARE(buffer.text(), model);
    const QList<ModelLine> lines = modelLines(model);
    QCOMPARE(buffer.lineCount(), lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QCOMPARE(buffer.lineStart(i), lines[i].start);
        QCOMPARE(buffer.lineLength(i), lines[i].text.size());
        for (int k = 0; k < 3; ++k) {
            const qsizetype column = random.bounded(lines[i].text.size() + 1);
            const qsizetype reach = 1 + random.bounded(9000);
            const LineBuffer::LinePart part = buffer.linePart(i, column, reach);
            const qsizetype from = std::max<qsizetype>(0, column - reach);
            QCOMPARE(part.from, from);
            QCOMPARE(part.text, lines[i].text.mid(from, column + reach - from));
        }
        QCOMPARE(buffer.line(i).toString(), lines[i].text);
    }
    QCOMPARE(before->text(), given);
    QVERIFY(before->checkConsistency());
}

// The given text is held once: lines look into it, and the unedited text given back is it.
void TestLineBuffer::givenTextIsShared() {
    const QString given = QStringLiteral("first\r\nsecond\nthird\r\nfourth");
    for (int blockSize : kBlockSizes) {
        LineBuffer buffer(given, blockSize);
        QVERIFY(!given.isDetached());
        QCOMPARE(buffer.text().constData(), given.constData());
        QCOMPARE(buffer.line(1).data(), given.constData() + 7);
        buffer.insert(buffer.position(2, 2), u"XX");
        // Edited: only the edited line has characters of its own.
        QCOMPARE(buffer.line(0).data(), given.constData());
        QCOMPARE(buffer.line(3).data(), given.constData() + 21);
        QVERIFY(buffer.line(2).data() < given.constData() ||
                buffer.line(2).data() >= given.constData() + given.size());
        QCOMPARE(buffer.text(), QStringLiteral("first\r\nsecond\nthXXird\r\nfourth"));
        // A line end typed into an unedited line leaves both halves where they were.
        buffer.insert(buffer.position(1, 3), u"\r\n");
        QCOMPARE(buffer.line(1).data(), given.constData() + 7);
        QCOMPARE(buffer.line(2).data(), given.constData() + 10);
        QCOMPARE(buffer.text(), QStringLiteral("first\r\nsec\r\nond\nthXXird\r\nfourth"));
        QCOMPARE(given, QStringLiteral("first\r\nsecond\nthird\r\nfourth"));
    }
}

void TestLineBuffer::viewsLongerThanALineWordHolds_data() {
    QTest::addColumn<int>("blockSize");
    QTest::newRow("block size 2") << 2;
    QTest::newRow("default block size") << LineBuffer::kDefaultBlockSize;
}

// A line of the given text is held in one word with its length when it has fewer than 2^24
// characters, and apart when longer: lines on both sides of that length, made by reading and by
// the edits that keep a line a view of the given text (characters taken from its start or end,
// a line end typed into it and taken out again), and a snapshot that keeps the lines as they
// were while the buffer's own are changed.
void TestLineBuffer::viewsLongerThanALineWordHolds() {
    QFETCH(int, blockSize);
    const qsizetype kWord = qsizetype(1) << 24;
    QString given = u"head\r\n"_s;
    given += QString(kWord + 1, u'x');
    given += u"\nmiddle\r\n"_s;
    given += QString(kWord - 1, u'y');
    given += u"\rtail"_s;
    QString model = given;
    LineBuffer buffer(given, blockSize);
    const std::shared_ptr<const LineBuffer> before = buffer.snapshot();
    // `views`: every line still looks into the given text (no line was copied).
    const auto check = [&](const char* step, bool views) {
        const QList<ModelLine> lines = modelLines(model);
        QVERIFY2(buffer.checkConsistency(), step);
        QVERIFY2(buffer.length() == model.size(), step);
        QVERIFY2(buffer.lineCount() == lines.size(), step);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(buffer.lineStart(i) == lines[i].start, step);
            QVERIFY2(buffer.lineLength(i) == lines[i].text.size(), step);
            QVERIFY2(buffer.lineEnd(i) == lines[i].end, step);
            QVERIFY2(buffer.line(i) == lines[i].text, step);
            QVERIFY2(!views || buffer.line(i).isEmpty() ||
                         (buffer.line(i).data() >= given.constData() &&
                          buffer.line(i).data() < given.constData() + given.size()),
                     step);
        }
        QVERIFY2(buffer.text() == model, step);
    };
    check("read", true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(buffer.line(1).data(), given.constData() + 6);

    const qsizetype x = buffer.lineStart(1);
    const qsizetype y = buffer.lineStart(3);
    for (const qsizetype at : {x, x, y + kWord - 2}) {
        model.remove(at, 1);
        buffer.remove(at, 1);
    }
    check("characters taken from a long line's start and a shorter one's end", true);
    // The x line is now 2^24 - 1 long; the y line 2^24 - 2. A line end typed in the middle
    // of each, then taken out (which joins the halves into lines of their own).
    for (const qsizetype at : {x + kWord / 2, y + kWord / 2}) {
        model.insert(at, u"\r\n"_s);
        buffer.insert(at, u"\r\n");
    }
    check("line ends typed into them", true);
    for (const qsizetype at : {y + kWord / 2 + 2, x + kWord / 2}) {
        model.remove(at, 2);
        buffer.remove(at, 2);
    }
    check("the line ends taken out", false);
    QCOMPARE(buffer.lineLength(1), kWord - 1);
    QCOMPARE(before->text(), given);
    QCOMPARE(before->lineLength(1), kWord + 1);
    QCOMPARE(before->lineLength(3), kWord - 1);
    QCOMPARE(before->line(4), u"tail");
}

void TestLineBuffer::givenTextGoesWhenMostlyRemoved_data() {
    QTest::addColumn<qsizetype>("position");
    QTest::addColumn<qsizetype>("count");
    QTest::addColumn<bool>("held");
    QTest::newRow("everything") << qsizetype(0) << qsizetype(1000) << false;
    QTest::newRow("all but the end") << qsizetype(0) << qsizetype(990) << false;
    QTest::newRow("all but the start") << qsizetype(10) << qsizetype(990) << false;
    QTest::newRow("half") << qsizetype(250) << qsizetype(500) << true;
}

// The given string is held while a good part of it is still in use, and let go once most of
// it has been removed.
void TestLineBuffer::givenTextGoesWhenMostlyRemoved() {
    QFETCH(qsizetype, position);
    QFETCH(qsizetype, count);
    QFETCH(bool, held);
    QString given;
    for (int i = 0; i < 100; ++i)
        given += QStringLiteral("line %1.\r\n").arg(i, 2, 10, QChar(u'0'));
    QCOMPARE(given.size(), qsizetype(1000));
    for (int blockSize : kBlockSizes) {
        LineBuffer buffer(given, blockSize);
        QVERIFY(!given.isDetached());
        buffer.remove(position, count);
        QVERIFY(buffer.checkConsistency());
        QCOMPARE(buffer.text(), QString(given).remove(position, count));
        QCOMPARE(!given.isDetached(), held);
    }
}

void TestLineBuffer::emptyBuffer() {
    const LineBuffer buffer;
    QVERIFY(buffer.checkConsistency());
    QVERIFY(buffer.isEmpty());
    QCOMPARE(buffer.lineCount(), qsizetype(1));
    QCOMPARE(buffer.line(0).size(), qsizetype(0));
    QCOMPARE(buffer.lineEnd(0), LineEnd::None);
    QCOMPARE(buffer.lineOf(0), qsizetype(0));
    QCOMPARE(buffer.indexOf(QString()), qsizetype(0));
    QCOMPARE(buffer.indexOf(QStringLiteral("a")), qsizetype(-1));
    QCOMPARE(buffer.blockSize(), LineBuffer::kDefaultBlockSize);
}

QTEST_APPLESS_MAIN(TestLineBuffer)
// A text of 16 Mi characters and more is scanned for its lines in pieces on several threads;
// the lines, their ends and their places are those of one scan of the whole, and edits across
// the places where pieces meet keep the flat string.
void TestLineBuffer::largeTextScannedInPieces() {
    const QStringList pieces = {
        u"ab\r\n"_s, u"\n"_s,    u"c\r"_s,         u"\r\n"_s, u"a longer line\r\n"_s,
        u"\r\r\n"_s, u"x\n\r"_s, u"\u65e5\u672c"_s};
    QString text;
    text.reserve((qsizetype(16) << 20) + 64);
    for (int i = 0; text.size() < (qsizetype(16) << 20) + 17; ++i)
        text += pieces[(i * 7 + i / 5) % pieces.size()];
    // The lines as one scan finds them: start, length and end of each.
    struct Expected {
        qsizetype start, length;
        LineEnd end;
    };
    std::vector<Expected> expected;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            expected.push_back({start, i - start, LineEnd::CrLf});
            start = ++i + 1;
        } else if (text[i] == u'\r' || text[i] == u'\n') {
            expected.push_back({start, i - start, text[i] == u'\r' ? LineEnd::Cr : LineEnd::Lf});
            start = i + 1;
        }
    }
    expected.push_back({start, text.size() - start, LineEnd::None});

    // The pieces meet right after the first LF at or after each i / n of the text, for n the
    // threads (2 to 8): every line near those places is checked, and every 101st elsewhere.
    std::vector<qsizetype> meetings;
    for (qsizetype n = 2; n <= 8; ++n) {
        for (qsizetype i = 1; i < n; ++i)
            meetings.push_back(text.size() * i / n);
    }
    LineBuffer buffer(text, 5);
    QVERIFY(buffer.checkConsistency());
    QCOMPARE(buffer.length(), text.size());
    QCOMPARE(buffer.lineCount(), qsizetype(expected.size()));
    const auto check = [&](qsizetype line) {
        const Expected& e = expected[size_t(line)];
        return buffer.lineStart(line) == e.start && buffer.line(line).size() == e.length &&
               buffer.lineEnd(line) == e.end && buffer.lineOf(e.start) == line;
    };
    for (qsizetype line = 0; line < buffer.lineCount(); line += 101)
        QVERIFY2(check(line), qPrintable(u"line %1"_s.arg(line)));
    for (qsizetype at : meetings) {
        const qsizetype middle = buffer.lineOf(at);
        for (qsizetype line = std::max<qsizetype>(0, middle - 20);
             line < std::min(buffer.lineCount(), middle + 20); ++line)
            QVERIFY2(check(line), qPrintable(u"line %1"_s.arg(line)));
    }
    QCOMPARE(buffer.line(buffer.lineCount() - 1).size(), expected.back().length);
    QVERIFY(buffer.text() == text);
    // Edits where the pieces meet keep the flat string.
    std::sort(meetings.begin(), meetings.end(), std::greater<>());
    for (qsizetype at : meetings) {
        buffer.remove(at - 3, 6);
        text.remove(at - 3, 6);
        buffer.insert(at - 3, u"\r");
        text.insert(at - 3, u'\r');
    }
    QVERIFY(buffer.checkConsistency());
    QVERIFY(buffer.text() == text);
}

#include "tst_linebuffer.moc"
