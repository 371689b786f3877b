/*
 * These data-driven tests pin down how a drag over an EditSession is judged at three moments.
 * First carriesText looks at the mime data, then offersDropAt and dropAt look at a position
 * against the current selection, and last movedOut decides whether the dragged text has to go from
 * the source. Each test builds its own session, so no state passes between rows.
 */
#include "editor/editing/drops.h"

#include <QTest>
#include <QUrl>

using namespace orv::editor::editing;
using namespace Qt::StringLiterals;

// QTest carries column values in a QVariant, which needs Drop known as a metatype. The macro must
// stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(orv::editor::editing::Drop)

// Drag and drop without a window, on the text "abcdef" with "cd" selected (positions 2 to 4).
class TestDrops : public QObject {
    Q_OBJECT

    static void selectCd(EditSession& session) {
        session.setText(u"abcdef"_s);
        session.setSelection(2, 4);
    }

private slots:
    void carriesTextOrFileNames() {
        QVERIFY(!carriesText(nullptr));
        QMimeData picture;
        // Only image data is set, with neither text nor URLs, so the drag is turned down.
        picture.setData(u"image/png"_s, "\x89PNG");
        QVERIFY(!carriesText(&picture));
        QMimeData text;
        text.setText(u"x"_s);
        QVERIFY(carriesText(&text));
        QMimeData files;
        // A URL list alone is enough; setText is never called here.
        files.setUrls({QUrl::fromLocalFile(u"/tmp/a.txt"_s)});
        QVERIFY(carriesText(&files));
    }

    void drops_data() {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<Drop>("drop");
        QTest::newRow("own, before the selection") << true << false << 1 << true << Drop::Inside;
        QTest::newRow("own, after the selection") << true << false << 5 << true << Drop::Inside;
        QTest::newRow("own, inside the selection") << true << false << 3 << false << Drop::Refused;
        // The edges are offered (the stock box shows the caret there) but a move to them is
        // no move.
        QTest::newRow("own, at its start") << true << false << 2 << true << Drop::Refused;
        QTest::newRow("own, at its end") << true << false << 4 << true << Drop::Refused;
        QTest::newRow("own copy, at its end") << true << true << 4 << true << Drop::Inside;
        // offersDropAt is not told about copying, so position 3 between 2 and 4 is not offered,
        // while dropAt sees the copy and accepts it.
        QTest::newRow("own copy, inside") << true << true << 3 << false << Drop::Inside;
        QTest::newRow("from outside, inside the selection")
            << false << false << 3 << true << Drop::FromOutside;
    }
    void drops() {
        QFETCH(bool, own);
        QFETCH(bool, copy);
        QFETCH(int, position);
        QFETCH(bool, offered);
        QFETCH(Drop, drop);
        EditSession session;
        selectCd(session);
        QCOMPARE(offersDropAt(session, own, position), offered);
        QCOMPARE(dropAt(session, own, copy, position), drop);
    }

    // The box's own text dropped where there is no selection (it went while the drag ran) is
    // inserted as any text from outside.
    void ownDropWithoutSelection() {
        // Position 3 would be refused to an own move while "cd" is selected; with no selection it
        // is accepted.
        EditSession session;
        session.setText(u"abcdef"_s);
        session.setPosition(3);
        QVERIFY(offersDropAt(session, true, 3));
        QCOMPARE(dropAt(session, true, false, 3), Drop::FromOutside);
    }

    // The text goes in one case only: it was moved, the target was another one, and the selection
    // is still what was dragged.
    void movedOut_data() {
        QTest::addColumn<bool>("moved");
        QTest::addColumn<bool>("ownTarget");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("goes");
        QTest::newRow("moved into another program") << true << false << false << true;
        QTest::newRow("copied into another program") << false << false << false << false;
        QTest::newRow("moved inside the box") << true << true << false << false;
        QTest::newRow("the selection changed meanwhile") << true << false << true << false;
    }
    void movedOut() {
        QFETCH(bool, moved);
        QFETCH(bool, ownTarget);
        QFETCH(bool, changed);
        QFETCH(bool, goes);
        EditSession session;
        selectCd(session);
        // Taken before the selection may change. With "changed" set, the session then holds 2 to
        // 5, "cde", which no longer matches the kept "cd".
        const DraggedSelection dragged = draggedSelection(session);
        QCOMPARE(dragged.text, u"cd"_s);
        if (changed)
            session.setSelection(2, 5);
        // The full name is needed because the slot of the same name hides the function inside the
        // class.
        QCOMPARE(orv::editor::editing::movedOut(session, dragged, moved, ownTarget), goes);
    }
};

QTEST_APPLESS_MAIN(TestDrops)
#include "tst_drops.moc"
