/*
 * Checks two pure decisions of the edit menu code from tables of plain values, with no widget or
 * clipboard involved. One turns five facts about the box into the set of enabled items; the other
 * compares the last anchor and position with the present ones and says whether a selection signal
 * is due.
 */
#include "editor/editing/editmenu.h"

#include <QTest>

using namespace orv::editor::editing;

class TestEditMenu : public QObject {
    Q_OBJECT

private slots:
    // Each state's items, as a string of the enabled ones: U(ndo) R(edo) T (cut) C(opy)
    // P(aste) D(elete) A (select all).
    void items_data() {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("redo");
        QTest::addColumn<bool>("clipboardText");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("an empty box, nothing to paste")
            << false << false << false << false << true << QString();
        // Clipboard text alone enables pasting, even in an empty box, while selecting all needs
        // some text.
        QTest::newRow("an empty box, text to paste")
            << false << false << false << true << true << QStringLiteral("P");
        QTest::newRow("text, no selection")
            << false << false << false << false << false << QStringLiteral("A");
        QTest::newRow("a selection")
            << true << false << false << false << false << QStringLiteral("TCDA");
        QTest::newRow("an edit to undo")
            << false << true << false << false << false << QStringLiteral("UA");
        // Redo depends on its own flag and stays enabled although the text is empty, which
        // switches off only A here.
        QTest::newRow("an edit to redo, the text emptied")
            << false << false << true << false << true << QStringLiteral("R");
        QTest::newRow("everything")
            << true << true << true << true << false << QStringLiteral("URTCPDA");
    }
    void items() {
        QFETCH(bool, selection);
        QFETCH(bool, undo);
        QFETCH(bool, redo);
        QFETCH(bool, clipboardText);
        QFETCH(bool, empty);
        QFETCH(QString, enabled);
        // The five flags are matched by order alone, and since they are all bools a swapped pair
        // would still compile.
        const EditMenuItems items = editMenuItems({selection, undo, redo, clipboardText, empty});
        QString got;
        // The order of this table fixes the order of the letters in the expected strings, so
        // "everything" reads URTCPDA.
        const std::pair<bool, QChar> marks[] = {
            {items.undo, u'U'},  {items.redo, u'R'},   {items.cut, u'T'},      {items.copy, u'C'},
            {items.paste, u'P'}, {items.remove, u'D'}, {items.selectAll, u'A'}};
        for (const auto& [on, mark] : marks)
            if (on)
                got += mark;
        QCOMPARE(got, enabled);
    }

    // The signal is due when anchor or position changed and there is a selection before or after
    // the change.
    void selectionSignal_data() {
        QTest::addColumn<qsizetype>("lastAnchor");
        QTest::addColumn<qsizetype>("lastPosition");
        QTest::addColumn<qsizetype>("anchor");
        QTest::addColumn<qsizetype>("position");
        QTest::addColumn<bool>("due");
        using Q = qsizetype;
        // QTest checks the type of each streamed value against its column, so a bare 3, an int,
        // would not do where qsizetype is a wider type.
        QTest::newRow("nothing moved") << Q(3) << Q(3) << Q(3) << Q(3) << false;
        // Both pairs are empty selections, 3 to 3 and 5 to 5, so a plain caret move stays silent.
        QTest::newRow("the caret moves, no selection") << Q(3) << Q(3) << Q(5) << Q(5) << false;
        QTest::newRow("a selection starts") << Q(3) << Q(3) << Q(3) << Q(5) << true;
        QTest::newRow("it grows") << Q(3) << Q(5) << Q(3) << Q(6) << true;
        QTest::newRow("its anchor moves") << Q(3) << Q(5) << Q(2) << Q(5) << true;
        QTest::newRow("it stays") << Q(3) << Q(5) << Q(3) << Q(5) << false;
        // The range covered is still 3 to 5, but anchor and position have swapped, so comparing
        // only start and end would miss this.
        QTest::newRow("it flips over the anchor") << Q(3) << Q(5) << Q(5) << Q(3) << true;
        QTest::newRow("it ends") << Q(3) << Q(5) << Q(5) << Q(5) << true;
        QTest::newRow("it ends at its anchor") << Q(3) << Q(5) << Q(3) << Q(3) << true;
        QTest::newRow("one selection for another") << Q(1) << Q(2) << Q(7) << Q(9) << true;
    }
    void selectionSignal() {
        QFETCH(qsizetype, lastAnchor);
        QFETCH(qsizetype, lastPosition);
        QFETCH(qsizetype, anchor);
        QFETCH(qsizetype, position);
        QFETCH(bool, due);
        QCOMPARE(selectionSignalDue(lastAnchor, lastPosition, anchor, position), due);
    }
};

QTEST_APPLESS_MAIN(TestEditMenu)
#include "tst_editmenu.moc"
