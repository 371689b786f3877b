/*
 * Checks the arithmetic that decides when and how far a text view scrolls, on plain numbers and
 * rectangles without a widget. The tables cover the line to put at the top, the horizontal shift
 * for the caret, whether the caret leaves the view vertically, and the pace and direction of
 * scrolling while the pointer is outside. The tests share no state: the first builds its input
 * with lineToShow(), the others pass a view 200 pixels wide and 100 high.
 */
#include "editor/editing/scrolling.h"

#include <QTest>

using namespace orv::editor::editing;

namespace {

// A view of lines 20 pixels high, with a margin of 4 above the first line.
constexpr qreal kLine = 20, kMargin = 4;

LineToShow lineToShow(qsizetype topLine, qsizetype line, qreal visibleHeight) {
    const qreal topOffset = topLine == 0 ? kMargin : 0;
    LineToShow show;
    show.line = line;
    show.top = qreal(line - topLine) * kLine + topOffset;
    show.topOffset = topOffset;
    show.visibleHeight = visibleHeight;
    show.margin = kMargin;
    show.naturalHeight = [](qsizetype) { return kLine; };
    show.blockHeight = [](qsizetype) { return kLine; };
    return show;
}

} // namespace

class TestScrolling : public QObject {
    Q_OBJECT

private slots:
    void topLine_data() {
        // The type streamed into a row has to match its column's, hence qsizetype(...) and 100.
        // below.
        QTest::addColumn<qsizetype>("topLine");
        QTest::addColumn<qsizetype>("line");
        QTest::addColumn<qreal>("visibleHeight");
        QTest::addColumn<qsizetype>("expected"); // -1: the view stays
        QTest::newRow("a line in view") << qsizetype(0) << qsizetype(2) << 100. << qsizetype(-1);
        QTest::newRow("the top line") << qsizetype(5) << qsizetype(5) << 100. << qsizetype(-1);
        QTest::newRow("above the view comes to the top")
            << qsizetype(5) << qsizetype(3) << 100. << qsizetype(3);
        QTest::newRow("the first line, with its margin")
            << qsizetype(2) << qsizetype(0) << 100. << qsizetype(0);
        QTest::newRow("below the view comes to the bottom")
            << qsizetype(5) << qsizetype(10) << 100. << qsizetype(6);
        QTest::newRow("ending on the bottom edge counts as out, and keeps the top")
            << qsizetype(5) << qsizetype(9) << 100. << qsizetype(5);
        QTest::newRow("the margin leaves no room: one line down")
            << qsizetype(0) << qsizetype(4) << 100. << qsizetype(1);
        QTest::newRow("the margin just fits: the first line stays at the top")
            << qsizetype(0) << qsizetype(4) << 104. << qsizetype(0);
        QTest::newRow("only whole lines above it")
            << qsizetype(1) << qsizetype(6) << 104. << qsizetype(2);
        QTest::newRow("a line taller than the view comes to the top")
            << qsizetype(5) << qsizetype(7) << 10. << qsizetype(7);
    }
    void topLine() {
        QFETCH(qsizetype, topLine);
        QFETCH(qsizetype, line);
        QFETCH(qreal, visibleHeight);
        QFETCH(qsizetype, expected);
        const std::optional<qsizetype> top =
            topLineToShow(lineToShow(topLine, line, visibleHeight));
        QCOMPARE(top.value_or(-1), expected);
    }

    void caretAcross_data() {
        QTest::addColumn<QRect>("caret");
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("scrolls");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("neededWidth");
        QTest::newRow("inside") << QRect(50, 0, 2, 20) << 0 << false << 0 << 0;
        QTest::newRow("on the left edge") << QRect(0, 0, 2, 20) << 30 << false << 0 << 0;
        QTest::newRow("on the right edge") << QRect(198, 0, 2, 20) << 30 << false << 0 << 0;
        // The caret covers pixels 199 and 200, and 199 is the view's last. Its center, 199, is at
        // 229 in the scrolled content; less half the view's width that is 129, and the needed
        // width is 229 + 2 = 231.
        QTest::newRow("past the right edge: to the middle")
            << QRect(199, 0, 2, 20) << 30 << true << 129 << 231;
        // QRect::center() of pixels -5 and -4 rounds toward zero to -4, so the value is 300 - 4 -
        // 100 = 196 and the width 296 + 2 = 298.
        QTest::newRow("past the left edge: to the middle")
            << QRect(-5, 0, 2, 20) << 300 << true << 196 << 298;
    }
    void caretAcross() {
        QFETCH(QRect, caret);
        QFETCH(int, scroll);
        QFETCH(bool, scrolls);
        QFETCH(int, value);
        QFETCH(int, neededWidth);
        const std::optional<HorizontalShow> show =
            horizontalShow(caret, QRect(0, 0, 200, 100), scroll);
        QCOMPARE(show.has_value(), scrolls);
        // Without an answer there are no numbers to compare, so the zeros in the rows that do not
        // scroll go unread.
        if (show) {
            QCOMPARE(show->value, value);
            QCOMPARE(show->neededWidth, neededWidth);
        }
    }

    void caretUpAndDown_data() {
        QTest::addColumn<QRect>("caret");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("above") << QRect(0, -1, 2, 20) << true;
        QTest::newRow("at the top") << QRect(0, 0, 2, 20) << false;
        // The caret's last pixel row is 80 + 20 - 1 = 99, which is also the view's last.
        QTest::newRow("at the bottom") << QRect(0, 80, 2, 20) << false;
        QTest::newRow("one pixel below") << QRect(0, 81, 2, 20) << true;
    }
    void caretUpAndDown() {
        QFETCH(QRect, caret);
        QFETCH(bool, leaves);
        QCOMPARE(caretLeavesVertically(caret, QRect(0, 0, 200, 100)), leaves);
    }

    void autoScroll_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("vertical");
        QTest::addColumn<int>("horizontal");
        QTest::newRow("inside: stops") << QPoint(50, 50) << true << 0 << 0 << 0;
        // The view's rows end at 99, so y 100 is already outside and the ticks go on, though
        // neither direction moves yet.
        QTest::newRow("on the edge: ticks without a step")
            << QPoint(50, 100) << false << 100 << 0 << 0;
        QTest::newRow("just above: the slowest") << QPoint(50, -3) << false << 100 << -1 << 0;
        QTest::newRow("farther below: faster") << QPoint(50, 129) << false << 5 << 1 << 0;
        QTest::newRow("right") << QPoint(250, 50) << false << 1 << 0 << 1;
        // The pointer is 50 pixels below and 20 to the left; the interval is 1, as for the 50
        // pixels of the row above.
        QTest::newRow("below and left: the farther sets the speed")
            << QPoint(-20, 150) << false << 1 << 1 << -1;
        QTest::newRow("far out: as fast as a timer goes")
            << QPoint(50, 200) << false << 0 << 1 << 0;
    }
    void autoScroll() {
        QFETCH(QPoint, pointer);
        QFETCH(bool, stop);
        QFETCH(int, interval);
        QFETCH(int, vertical);
        QFETCH(int, horizontal);
        const AutoScrollTick tick = autoScrollTick(pointer, QRect(0, 0, 200, 100));
        QCOMPARE(tick.stop, stop);
        QCOMPARE(tick.interval, interval);
        QCOMPARE(tick.vertical, vertical);
        QCOMPARE(tick.horizontal, horizontal);
    }
};

QTEST_APPLESS_MAIN(TestScrolling)
#include "tst_scrolling.moc"
