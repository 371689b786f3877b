#include "editor/document/linebuffer.h"
#include "editor/view/layoutcache.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

using namespace orv::editor::document;
using namespace orv::editor::view;

namespace {

// One edit of the flat string: `removed` characters at `position` give way to `inserted`.
struct Edit {
    qsizetype position;
    qsizetype removed;
    QString inserted;
};

QTextOption noWrap() {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

std::unique_ptr<LineLayout> layoutFor(QStringView text) {
    return std::make_unique<LineLayout>(text, QFont(), noWrap(), 4.0);
}

// As the box lays a line out: a long one read from the buffer as it is at each read.
std::unique_ptr<LineLayout> layoutFor(const LineBuffer& buffer, qsizetype line,
                                      const QFont& font = QFont()) {
    if (buffer.lineLength(line) <= LineLayout::kLongLine)
        return layoutFor(buffer.line(line));
    return std::make_unique<LineLayout>(buffer.lineLength(line), lineReader(buffer, line), font,
                                        noWrap(), 4.0, LineLayout::Preedit());
}

// "0>0 2>3": which old line's layout is found at which new line afterwards.
using Moves = QList<std::pair<qsizetype, qsizetype>>;

Moves parseMoves(const QString& text) {
    Moves moves;
    for (const QString& move : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = move.split(u'>');
        moves.append({parts.at(0).toLongLong(), parts.at(1).toLongLong()});
    }
    return moves;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

class TestLayoutCache : public QObject {
    Q_OBJECT
private slots:
    void followsEdits_data();
    void followsEdits();
    void longLineFollowsEdits();
    void startsAfresh_data();
    void startsAfresh();
    void evictsLeastRecentlyUsed_data();
    void evictsLeastRecentlyUsed();
};

void TestLayoutCache::followsEdits_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<Edit>>("edits");
    QTest::addColumn<QString>("kept");
    const auto row = [](const char* name, const QString& text, QList<Edit> edits,
                        const char* kept) {
        QTest::newRow(name) << text << edits << QString::fromLatin1(kept);
    };
    const QString abcd = QStringLiteral("a\r\nb\r\nc\r\nd");
    row("typing in a line keeps every other line", abcd, {{3, 0, "x"}}, "0>0 2>2 3>3");
    row("Enter moves the lines after it down", abcd, {{4, 0, "\r\n"}}, "0>0 2>3 3>4");
    row("Backspace at a line's start moves them up", abcd, {{4, 2, ""}}, "0>0 3>2");
    row("lines removed across", abcd, {{1, 7, ""}}, "3>1");
    row("a paste of lines", abcd, {{0, 0, "p\r\nq\r\n"}}, "1>3 2>4 3>5");
    row("two edits, each followed", abcd, {{4, 0, "\r\n"}, {0, 1, ""}}, "2>3 3>4");
    row("CR put before a lone LF", "a\nb\nc", {{1, 0, "\r"}}, "1>1 2>2");
    row("LF put after a lone CR", "a\rb\nc", {{2, 0, "\n"}}, "0>0 2>2");
    row("text put between CR and LF", "a\r\nb\r\nc", {{2, 0, "x"}}, "1>2 2>3");
    row("removing what parts a CR and an LF", "a\rX\nb", {{2, 1, ""}}, "0>0 2>1");
    const QString longLine(LineLayout::kLongLine + 1, u'x');
    row("a long line's layout moves with its line", "a\r\n" + longLine + "\r\nb", {{0, 0, "\r\n"}},
        "1>2 2>3");
    row("a long line's layout follows an edit of its characters", "a\r\n" + longLine + "\r\nb",
        {{100, 0, "yy"}, {3, 1, ""}, {50, 20, "z"}}, "0>0 1>1 2>2");
    row("a line end typed into a long line drops its layout", longLine + "\r\nb",
        {{100, 0, "\r\n"}}, "1>2");
}

// Every line laid out, one edit after the other, each followed: the layouts of the lines that
// the edits did not touch are the same objects at their new lines, made from what those lines
// hold now; the others are gone.
void TestLayoutCache::followsEdits() {
    QFETCH(QString, text);
    QFETCH(QList<Edit>, edits);
    QFETCH(QString, kept);
    const Moves moves = parseMoves(kept);
    for (int blockSize : {1, 3, LineBuffer::kDefaultBlockSize}) {
        LineBuffer buffer(text, blockSize);
        LayoutCache cache;
        cache.reset(buffer);
        QHash<qsizetype, LineLayout*> before;
        QHash<LineLayout*, QString> madeFrom;
        for (qsizetype line = 0; line < buffer.lineCount(); ++line) {
            LineLayout* layout = cache.insert(line, layoutFor(buffer, line));
            before.insert(line, layout);
            madeFrom.insert(layout, buffer.line(line).toString());
        }
        // Followed after each change, as the box follows them.
        for (const Edit& edit : edits) {
            buffer.remove(edit.position, edit.removed);
            cache.follow(buffer);
            buffer.insert(edit.position, edit.inserted);
            cache.follow(buffer);
        }
        QCOMPARE(cache.size(), moves.size());
        for (const auto& [from, to] : moves) {
            QVERIFY2(cache.contains(to), qPrintable(QStringLiteral("line %1").arg(to)));
            LineLayout* layout = cache.find(to);
            QCOMPARE(layout, before.value(from));
            // A long line's layout was told of the edits of its characters.
            if (layout->isLong())
                QCOMPARE(layout->length(), buffer.lineLength(to));
            else
                QCOMPARE(madeFrom.value(layout), buffer.line(to).toString());
        }
    }
}

// Random edits of a long line and of the line before it, each followed: what the long line's
// layout, told of the edits, places and draws around a random column is what a layout made
// afresh from the edited line places and draws there. Letters of a fixed-pitch font, so that
// the widths of pieces not laid out are no estimates.
void TestLayoutCache::longLineFollowsEdits() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    QVERIFY(QFontInfo(font).fixedPitch());
    QRandomGenerator random(21);
    const auto letters = [&](qsizetype count) {
        QString text;
        for (qsizetype i = 0; i < count; ++i)
            text += QChar(u'a' + char16_t(random.bounded(26)));
        return text;
    };
    LineBuffer buffer(QStringLiteral("x\r\n") + letters(3 * LineLayout::kLongLine) +
                          QStringLiteral("\r\ny"),
                      LineBuffer::kDefaultBlockSize, 300);
    LayoutCache cache;
    cache.reset(buffer);
    qsizetype line = 1;
    LineLayout* const layout = cache.insert(line, layoutFor(buffer, line, font));
    const auto draw = [&](const LineLayout& l, qreal x) {
        QImage image(400, 30, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        l.draw(&painter, QPointF(200 - x, 0), 0, 0, QTextCharFormat(), QRectF(image.rect()));
        return image;
    };
    for (int step = 0; step < 80 && !QTest::currentTestFailed(); ++step) {
        const qsizetype start = buffer.lineStart(line);
        const qsizetype length = buffer.lineLength(line);
        const int kind = int(random.bounded(10));
        if (kind == 0) {
            // Lines before it come and go: the layout moves with its line.
            if (line > 1 && random.bounded(2)) {
                buffer.remove(0, 2);
                --line;
            } else {
                buffer.insert(0, u"\r\n");
                ++line;
            }
        } else if (kind < 6) {
            const qsizetype column = random.bounded(length + 1);
            buffer.insert(start + column, letters(1 + random.bounded(kind == 1 ? 3000 : 4)));
        } else {
            const qsizetype column = random.bounded(length + 1);
            const qsizetype count =
                random.bounded(qMin<qsizetype>(length - column, kind == 6 ? 3000 : 4) + 1);
            buffer.remove(start + column, count);
        }
        cache.follow(buffer);
        QCOMPARE(cache.find(line), layout);
        QCOMPARE(layout->length(), buffer.lineLength(line));
        const auto fresh = layoutFor(buffer, line, font);
        for (int k = 0; k < 3; ++k) {
            const qsizetype column = random.bounded(buffer.lineLength(line) + 1);
            const qreal x = layout->cursorToX(column);
            QCOMPARE(x, fresh->cursorToX(column));
            QCOMPARE(layout->xToCursor(x), column);
            QCOMPARE(draw(*layout, x), draw(*fresh, x));
        }
        QCOMPARE(layout->naturalWidth(), fresh->naturalWidth());
    }
}

void TestLayoutCache::startsAfresh_data() {
    QTest::addColumn<bool>("newText");
    QTest::newRow("a new text") << true;
    QTest::newRow("an edit that it was not shown") << false;
}

// Whatever the cache cannot follow line by line drops every layout.
void TestLayoutCache::startsAfresh() {
    QFETCH(bool, newText);
    const QString text = QStringLiteral("a\r\nb\r\nc");
    LineBuffer buffer(text);
    LayoutCache cache;
    cache.reset(buffer);
    for (qsizetype line = 0; line < buffer.lineCount(); ++line)
        cache.insert(line, layoutFor(buffer.line(line)));
    if (newText) {
        buffer.setText(text);
    } else {
        buffer.insert(0, u"x");
        buffer.insert(0, u"y");
    }
    cache.follow(buffer);
    QCOMPARE(cache.size(), 0);
    // In step again: the next edit is followed line by line.
    for (qsizetype line = 0; line < buffer.lineCount(); ++line)
        cache.insert(line, layoutFor(buffer.line(line)));
    buffer.insert(buffer.lineStart(2), u"z");
    cache.follow(buffer);
    QCOMPARE(cache.size(), 2);
}

void TestLayoutCache::evictsLeastRecentlyUsed_data() {
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QString>("uses");
    QTest::addColumn<QString>("held");
    // "+n" lays line n out, "n" finds it.
    QTest::newRow("the oldest goes") << 3 << "+0 +1 +2 +3"
                                     << "1 2 3";
    QTest::newRow("a layout found stays") << 3 << "+0 +1 +2 0 +3"
                                          << "0 2 3";
    QTest::newRow("a line laid out again is one entry") << 2 << "+0 +1 +1 +2"
                                                        << "1 2";
    QTest::newRow("a miss uses nothing") << 2 << "+0 +1 5 +2"
                                         << "1 2";
}

void TestLayoutCache::evictsLeastRecentlyUsed() {
    QFETCH(int, capacity);
    QFETCH(QString, uses);
    QFETCH(QString, held);
    const LineBuffer buffer(QStringLiteral("a\nb\nc\nd\ne\nf"));
    LayoutCache cache(capacity);
    cache.reset(buffer);
    for (const QString& use : uses.split(u' ')) {
        const qsizetype line = use.mid(use.startsWith(u'+') ? 1 : 0).toLongLong();
        if (use.startsWith(u'+'))
            cache.insert(line, layoutFor(buffer.line(line)));
        else
            cache.find(line);
        QVERIFY(cache.size() <= capacity);
    }
    QStringList lines;
    for (qsizetype line = 0; line < buffer.lineCount(); ++line) {
        if (cache.contains(line))
            lines << QString::number(line);
    }
    QCOMPARE(lines.join(u' '), held);
}

QTEST_MAIN(TestLayoutCache)
#include "tst_layoutcache.moc"
