#include "editor/editing/paging.h"

#include <QTest>

#include <algorithm>

using namespace orv::editor::editing;

namespace {

// A view of 40 lines 20 pixels high, 100 pixels tall (five lines), with a margin of 4 above
// the first line and below the last, and a caret that moves by whole lines.
class FakeView {
public:
    static constexpr qsizetype kLines = 40;
    static constexpr qreal kLine = 20, kHeight = 100, kMargin = 4;

    qsizetype top = 0;
    qsizetype caret = 0;

    qreal lineHeight(qsizetype line) const { return line + 1 == kLines ? kLine + kMargin : kLine; }
    qreal topOffset() const { return top == 0 ? kMargin : 0; }
    qreal lineTop(qsizetype line) const { return qreal(line - top) * kLine + topOffset(); }
    // As far as the last lines fill the view, as a scroll bar lets the view go.
    qsizetype maxTop() const {
        qreal y = 0;
        qsizetype fit = 0;
        for (qsizetype line = kLines - 1;
             line >= 0 && (y += lineHeight(line)) <= kHeight - kMargin - 1; --line)
            ++fit;
        return kLines - fit;
    }
    void showCaret() {
        if (lineTop(caret) < 0)
            top = caret;
        else if (lineTop(caret) + kLine > kHeight)
            top = std::min(maxTop(), caret - qsizetype(kHeight / kLine) + 1);
    }

    PageView view(bool down) {
        PageView v;
        v.lineCount = kLines;
        v.lineHeight = [this](qsizetype line) { return lineHeight(line); };
        v.height = [] { return kHeight; };
        v.topLine = [this] { return top; };
        v.setTopLine = [this](qsizetype line) { top = std::clamp<qsizetype>(line, 0, maxTop()); };
        v.topOffset = [this] { return topOffset(); };
        v.caretTop = [this] { return lineTop(caret); };
        v.moveCaretLine = [this, down] {
            if (down ? caret + 1 >= kLines : caret == 0)
                return false;
            caret += down ? 1 : -1;
            return true;
        };
        v.showCaret = [this] { showCaret(); };
        return v;
    }
};

} // namespace

// Up, Down and the page keys without a window, on lines of one height.
class TestPaging : public QObject {
    Q_OBJECT
private slots:
    // Up and Down on a view whose characters are all 10 pixels wide: the caret keeps the x of
    // the run's first key across a short line, and stays at the first and last lines.
    void upAndDown_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("keys"); // D Down, U Up, S Shift+Down
        QTest::addColumn<int>("positionAfter");
        QTest::addColumn<int>("anchorAfter");
        QTest::addColumn<bool>("lastMoved");
        // abc / x / abcdef, with CR LF: lines start at 0, 5 and 8.
        QTest::newRow("Down keeps the x across a short line") << 2 << "DD" << 10 << 10 << true;
        QTest::newRow("and Up comes back to it") << 2 << "DDUU" << 2 << 2 << true;
        QTest::newRow("Up on the first line does nothing") << 2 << "U" << 2 << 2 << false;
        QTest::newRow("Down on the last line does nothing") << 11 << "D" << 11 << 11 << false;
        QTest::newRow("Shift+Down selects") << 1 << "S" << 6 << 1 << true;
    }
    void upAndDown() {
        QFETCH(int, position);
        QFETCH(QString, keys);
        QFETCH(int, positionAfter);
        QFETCH(int, anchorAfter);
        QFETCH(bool, lastMoved);
        EditSession session;
        session.setText(QStringLiteral("abc\r\nx\r\nabcdef"));
        session.setPosition(position);
        const auto caretX = [&](qsizetype at) {
            return qreal(at - session.buffer().lineStart(session.buffer().lineOf(at))) * 10;
        };
        const auto columnAt = [&](qsizetype line, qreal x) {
            return std::min(qsizetype(x / 10 + 0.5), session.buffer().line(line).size());
        };
        qreal keptX = -1;
        bool moved = false;
        for (const QChar key : keys) {
            const auto mode =
                key == u'S' ? EditSession::Mode::KeepAnchor : EditSession::Mode::MoveAnchor;
            moved = moveLine(session, key != u'U', mode, keptX, caretX, columnAt);
        }
        QCOMPARE(session.position(), qsizetype(positionAfter));
        QCOMPARE(session.anchor(), qsizetype(anchorAfter));
        QCOMPARE(moved, lastMoved);
    }

    void pageKeys_data() {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys"); // D PageDown, U PageUp, in a run
        QTest::addColumn<int>("topAfter");
        QTest::addColumn<int>("caretAfter");
        QTest::newRow("PageDown moves the view a page and the caret with it")
            << 20 << 22 << "D" << 25 << 27;
        QTest::newRow("PageUp after it comes back") << 20 << 22 << "DU" << 20 << 22;
        QTest::newRow("from the first line, the margin counts") << 0 << 0 << "D" << 4 << 5;
        QTest::newRow("a run keeps the first key's place") << 0 << 0 << "DD" << 9 << 10;
        // The view stops where the last lines fill it; the next key takes the caret down.
        QTest::newRow("PageDown runs to the last line") << 20 << 22 << "DDDDD" << 36 << 39;
        QTest::newRow("PageUp on the first page goes to the first line") << 0 << 2 << "U" << 0 << 0;
    }
    void pageKeys() {
        QFETCH(int, top);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(int, topAfter);
        QFETCH(int, caretAfter);
        FakeView fake;
        fake.top = top;
        fake.caret = caret;
        PageY kept;
        for (const QChar key : keys) {
            movePage(fake.view(key == u'D'), key == u'D', kept);
            QVERIFY(kept.valid);
        }
        QCOMPARE(fake.top, qsizetype(topAfter));
        QCOMPARE(fake.caret, qsizetype(caretAfter));
    }

    // A place kept from before the key is the one the caret goes back to.
    void keptPlaceIsUsed() {
        FakeView fake;
        fake.top = 20;
        fake.caret = 22;
        PageY kept{0, true}; // the run began with the caret at the view's top
        movePage(fake.view(true), true, kept);
        QCOMPARE(fake.top, qsizetype(25));
        QCOMPARE(fake.caret, qsizetype(25));
        QCOMPARE(kept.y, qreal(0));
    }
};

QTEST_APPLESS_MAIN(TestPaging)
#include "tst_paging.moc"
