/*
 * Plays short scripts of mouse events into a Gestures object bound to an EditSession, then checks
 * the text, caret and anchor they leave and what they asked of the view. A row of data spells its
 * script as words such as p1 or m4. The loop in gestures() turns a word into a point on a fixed
 * grid, picks the matching call and collects the drag and paste requests from its result. One
 * session and one Gestures object live through the whole row, so an event builds on the state left
 * by the earlier ones, and the outcome is compared once, after the last.
 */
#include "editor/editing/gestures.h"

#include <QRegularExpression>
#include <QTest>

using namespace orv::editor::editing;

namespace {

// A view of fixed geometry: each character 10 pixels wide, each line 20 high.
constexpr qreal kCharWidth = 10;
constexpr qreal kLineHeight = 20;

QPointF pointOf(const EditSession& session, qsizetype position) {
    const qsizetype line = session.buffer().lineOf(position);
    return {qreal(position - session.buffer().lineStart(line)) * kCharWidth,
            qreal(line) * kLineHeight};
}

// The text with its caret "|" and, where a selection is, its anchor "^".
QString marked(const EditSession& session) {
    // The mark with the larger offset goes in first, since an insertion shifts what follows it.
    // With anchor 1 and position 4 in "abcdef", the caret gives "abcd|ef" and then the anchor
    // "a^bcd|ef". When the two are equal, neither test holds and only the caret is shown.
    QString text = session.buffer().text();
    const qsizetype position = session.position();
    const qsizetype anchor = session.anchor();
    if (anchor > position)
        text.insert(anchor, u'^');
    text.insert(position, u'|');
    if (anchor < position)
        text.insert(anchor, u'^');
    return text;
}

} // namespace

// Clicks, double and triple clicks, Shift+clicks and drags without a window: the events as a
// view hands them in, at positions of the text and times in milliseconds.
class TestGestures : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs the two slots by the suffix _data and runs gestures() once for each row, so
    // they have to be renamed together.
    void gestures_data();
    void gestures();
};

void TestGestures::gestures_data() {
    QTest::addColumn<QString>("text");
    // Events "kind position": p press, P Shift+press, d double click, m move with the button
    // held, r release, M release of the middle button; a position followed by "x" and a number
    // is a point that far right of the position's own. "w" alone: the double-click interval
    // passes.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("after");
    // What the events asked of the view beside the caret: "drag", "paste".
    QTest::addColumn<QString>("asked");
    // The second press arrives before the double click itself, so press() sees both. Some rows
    // append to this to go on from a selected word.
    const QString doubleClick1 = QStringLiteral("p1 r1 p1 d1 r1");
    QTest::newRow("a click puts the caret") << "abc def"
                                            << "p2 r2"
                                            << "ab|c def"
                                            << "";
    QTest::newRow("a double click selects the word") << "abc def" << doubleClick1 << "^abc| def"
                                                     << "";
    QTest::newRow("a double click on an empty line selects nothing") << "ab\r\n\r\ncd"
                                                                     << "p4 r4 p4 d4 r4"
                                                                     << "ab\r\n|\r\ncd"
                                                                     << "";
    // The line's CR LF is part of the selection, which puts the caret at 7, the start of the next
    // line.
    QTest::newRow("a press soon after, near it, selects the line with its end")
        << "ab cd\r\nef" << doubleClick1 + " p1 r1"
        << "^ab cd\r\n|ef"
        << "";
    QTest::newRow("a press after the double-click interval is a click")
        << "ab cd\r\nef" << doubleClick1 + " w p1 r1"
        << "a|b cd\r\nef"
        << "";
    // The points of positions 1 and 8 share x 10 and differ only in y, 0 against 20, so the
    // distance that counts here is the vertical one.
    QTest::newRow("a press away from the double click is a click")
        << "ab cd\r\nef" << doubleClick1 + " p8 r8"
        << "ab cd\r\ne|f"
        << "";
    QTest::newRow("Shift+click moves the caret and keeps the anchor") << "abcdef"
                                                                      << "p1 r1 P4 r4"
                                                                      << "a^bcd|ef"
                                                                      << "";
    // Position 10 lies in "ghi", which runs from 8 to 11. The nearer end is 11, so the caret goes
    // there while the anchor stays at 4, the start of the word first selected.
    QTest::newRow("Shift+click after a double click extends by words, to the nearer end")
        << "abc def ghi"
        << "p5 r5 p5 d5 r5 P10 r10"
        << "abc ^def ghi|"
        << "";
    // Going backwards, the anchor has to change to the far end of "ghi", 11, or the double-clicked
    // word would drop out of the selection. Position 1 is nearer to 0 than to 3, so the caret goes
    // to 0.
    QTest::newRow("Shift+click before the word keeps its end") << "abc def ghi"
                                                               << "p9 r9 p9 d9 r9 P1 r1"
                                                               << "|abc def ghi^"
                                                               << "";
    // The point is at x 130, 50 pixels right of position 8's own 80. The selection has to stay as
    // the double click left it.
    QTest::newRow("Shift+click off the word's characters extends nothing")
        << "abc def   ghi"
        << "p1 r1 p1 d1 r1 P8x50 r8"
        << "^abc| def   ghi"
        << "";
    QTest::newRow("a drag selects") << "abcdef"
                                    << "p1 m3 m4 r4"
                                    << "a^bcd|ef"
                                    << "";
    QTest::newRow("a drag after a triple click selects whole lines") << "a\r\nb\r\nc"
                                                                     << "p0 r0 p0 d0 r0 p0 m7 r7"
                                                                     << "^a\r\nb\r\nc|"
                                                                     << "";
    // Here and in the next two rows, the first three events select 1 to 4 and p2 lands inside
    // that. What follows settles what the press meant: a release puts the caret at 2, while a move
    // far enough keeps the selection and asks for a drag.
    QTest::newRow("a click on the selection puts the caret there") << "abcdef"
                                                                   << "p1 m4 r4 p2 r2"
                                                                   << "ab|cdef"
                                                                   << "";
    QTest::newRow("a press on the selection that moves away starts a drag") << "abcdef"
                                                                            << "p1 m4 r4 p2 m5"
                                                                            << "a^bcd|ef"
                                                                            << "drag";
    // The move is 5 pixels, against the 30 from x 20 to x 50 in the row above, so the release
    // still counts as a click.
    QTest::newRow("a small move on the selection starts none") << "abcdef"
                                                               << "p1 m4 r4 p2 m2x5 r2"
                                                               << "ab|cdef"
                                                               << "";
    // The text does not change: the release moves the caret to 4 and asks for the paste, which is
    // left to the view.
    QTest::newRow("the middle button pastes the selection at its place") << "abcdef"
                                                                         << "p1 r1 M4"
                                                                         << "abcd|ef"
                                                                         << "paste";
}

void TestGestures::gestures() {
    QFETCH(QString, text);
    QFETCH(QString, events);
    QFETCH(QString, after);
    QFETCH(QString, asked);
    EditSession session;
    session.setText(text);
    // The function holds the session by reference, so the session is declared first and outlives
    // the Gestures object.
    Gestures gestures(&session, [&](qsizetype position) { return pointOf(session, position).x(); });
    gestures.setSettings({10, true});
    QStringList askedFor;
    static const QRegularExpression event(QStringLiteral("^([pPdmrM])(\\d+)(?:x(\\d+))?$"));
    for (const QString& e : events.split(u' ')) {
        if (e == u"w") {
            gestures.doubleClickIntervalEnded();
            continue;
        }
        const QRegularExpressionMatch m = event.match(e);
        // Ends the row at a misspelt word, which would otherwise fall through to the last branch
        // below and count as a release.
        QVERIFY2(m.hasMatch(), qPrintable(e));
        const QChar kind = m.captured(1).at(0);
        Gestures::Point point;
        point.position = m.captured(2).toLongLong();
        point.viewport = pointOf(session, point.position) + QPointF(m.captured(3).toDouble(), 0);
        // Nothing is scrolled here, so both coordinates are the same.
        point.content = point.viewport;
        Gestures::Result result;
        if (kind == u'p' || kind == u'P')
            result = gestures.press(point, kind == u'P');
        else if (kind == u'd')
            result = gestures.doubleClick(point);
        else if (kind == u'm')
            result = gestures.move(point);
        else
            result = gestures.release(point, kind == u'M' ? Qt::MiddleButton : Qt::LeftButton);
        if (result.startDrag) {
            askedFor << QStringLiteral("drag");
            gestures.dragStarted();
        }
        if (result.pasteSelection)
            askedFor << QStringLiteral("paste");
    }
    QCOMPARE(marked(session), after);
    // Requests are compared in order and number: two drags would read "drag drag" and fail a row
    // that expects one.
    QCOMPARE(askedFor.join(u' '), asked);
}

QTEST_APPLESS_MAIN(TestGestures)
#include "tst_gestures.moc"
