/*
 * Drives EditSession and the character and word functions beneath it through caret moves, edits,
 * undo and redo, and compares the resulting text and positions. Positions count UTF-16 units in
 * the buffer, and a CR LF is two units there but is crossed as one. The table tests start each row
 * with a new session, set the text, then act on it, so a row depends on nothing before it.
 */
#include "editor/editing/boundaries.h"
#include "editor/editing/editsession.h"

#include <QTest>

#include <functional>

using orv::editor::editing::EditSession;
using Move = EditSession::Move;
using Mode = EditSession::Mode;

// The editing core without a window: caret moves, edits, undo and its merging, positions as a
// screen reader counts them.
class TestEditSession : public QObject {
    Q_OBJECT
private slots:
    void characterMoves_data();
    void characterMoves();
    void wordMoves_data();
    void wordMoves();
    void lineEndsAreStops();
    void deletes_data();
    void deletes();
    void undoSteps_data();
    void undoSteps();
    void trackedSelectionFollowsEdits();
    void boxPositions();
};

using Action = std::function<void(EditSession&)>;
// Lets a row carry its edits as a value in a QVariant. The streamed type must be exactly Action,
// which is why the lambdas in the rows are wrapped in it.
Q_DECLARE_METATYPE(Action)

void TestEditSession::characterMoves_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    QTest::newRow("ASCII") << "abc" << 1 << 2 << 0;
    // The character beyond the basic plane takes units 1 and 2, so the next stop from 1 is 3,
    // never 2.
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"a\U0002000Bb") << 1 << 3 << 0;
    QTest::newRow("after a surrogate pair") << QString::fromUcs4(U"a\U0002000Bb") << 3 << 4 << 1;
    // The "e" at 1 and the accent at 2 form one character, so the move goes from 1 to 3.
    QTest::newRow("combining mark") << QString::fromUtf8("ae\u0301b") << 1 << 3 << 0;
    // With nowhere further to go, the function returns the position it was given.
    QTest::newRow("at the end") << "ab" << 2 << 2 << 1;
    QTest::newRow("at the start") << "ab" << 0 << 1 << 0;
}

void TestEditSession::characterMoves() {
    QFETCH(QString, line);
    QFETCH(int, from);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(orv::editor::editing::nextCharacter(line, from), next);
    QCOMPARE(orv::editor::editing::previousCharacter(line, from), previous);
}

void TestEditSession::wordMoves_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("previous");
    // The blank belongs to the word before it, so the move from 0 passes "abc" and the blank and
    // stops at 4.
    QTest::newRow("word and blank") << "abc def" << 0 << 4 << 0;
    QTest::newRow("inside a word") << "abc def" << 5 << 7 << 4;
    QTest::newRow("punctuation run") << "foo.bar(baz)" << 3 << 4 << 0;
    QTest::newRow("a word ends where the kind changes") << "日本語のテキスト　次" << 0 << 3 << 0;
    // The line has 10 units, so 10 is its end and the forward move stays there. The full-width
    // blank is at 8, and going back stops after it, at 9.
    QTest::newRow("full-width blank") << "日本語のテキスト　次" << 10 << 10 << 9;
    // Blanks with no word before them are a piece of their own, so the stop is at 3, before the
    // "x".
    QTest::newRow("leading blanks") << "   x" << 0 << 3 << 0;
}

void TestEditSession::wordMoves() {
    QFETCH(QString, line);
    QFETCH(int, from);
    QFETCH(int, next);
    QFETCH(int, previous);
    QCOMPARE(orv::editor::editing::nextWord(line, from), next);
    QCOMPARE(orv::editor::editing::previousWord(line, from), previous);
}

void TestEditSession::lineEndsAreStops() {
    // Word and character moves stop at each line end, a CR LF passed as one.
    EditSession s;
    // The line ends sit at 2-3, 4-5 and 10, so the lines start at 0, 4, 6 and 11, and the second
    // one is empty.
    s.setText(QStringLiteral("ab\r\n\r\n  cd\nx"));
    s.setPosition(2);
    QVERIFY(s.move(Move::NextWord));
    QCOMPARE(s.position(), 4);
    // From the empty line at 4 the move crosses just its own line end to 6; it does not run on
    // over the blanks to 8.
    s.move(Move::NextWord);
    QCOMPARE(s.position(), 6);
    s.move(Move::NextWord);
    QCOMPARE(s.position(), 8);
    s.move(Move::PreviousWord);
    QCOMPARE(s.position(), 6);
    s.move(Move::PreviousWord);
    QCOMPARE(s.position(), 4);
    s.move(Move::PreviousCharacter);
    QCOMPARE(s.position(), 2);
    s.move(Move::NextCharacter, Mode::KeepAnchor);
    QCOMPARE(s.selectedText(), QStringLiteral("\r\n"));
    // Never between the CR and the LF.
    s.setPosition(3);
    // The caret goes back to the start of the pair, from 3 to 2, not on to 4.
    QCOMPARE(s.position(), 2);
    s.move(Move::End);
    QCOMPARE(s.position(), s.buffer().length());
}

void TestEditSession::deletes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QString>("result");
    const Action backspace = [](EditSession& s) { s.deletePreviousCharacter(); };
    const Action del = [](EditSession& s) { s.deleteNextCharacter(); };
    QTest::newRow("Backspace takes a surrogate pair")
        << QString::fromUcs4(U"a\U0002000B") << 3 << backspace << "a";
    // Backspace removes only the accent at unit 2 and leaves the "e", unlike Delete in the next
    // row, which takes both.
    QTest::newRow("Backspace takes one code point of a cluster")
        << QString::fromUtf8("ae\u0301") << 3 << backspace << "ae";
    QTest::newRow("Delete takes the cluster") << QString::fromUtf8("ae\u0301b") << 1 << del << "ab";
    QTest::newRow("Backspace joins lines, CR LF whole") << "ab\r\ncd" << 4 << backspace << "abcd";
    QTest::newRow("Delete joins lines, lone LF") << "ab\ncd" << 2 << del << "abcd";
    QTest::newRow("Backspace at the start") << "ab" << 0 << backspace << "ab";
    QTest::newRow("Delete at the end") << "ab" << 2 << del << "ab";
    // The new line end is CR LF even in a text that uses LF, and the LF already there stays as it
    // is.
    QTest::newRow("Enter makes CR LF")
        << "ab\ncd" << 1 << Action([](EditSession& s) { s.insertLineEnd(); }) << "a\r\nb\ncd";
    QTest::newRow("typing keeps other line ends")
        << "a\rb\nc" << 2 << Action([](EditSession& s) { s.insertText(u"x"); }) << "a\rxb\nc";
}

void TestEditSession::deletes() {
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(Action, action);
    QFETCH(QString, result);
    EditSession s;
    s.setText(text);
    s.setPosition(caret);
    action(s);
    QCOMPARE(s.buffer().text(), result);
    // In the rows where nothing is deleted there is no step to take back, and this call must leave
    // the text alone. It also shows that setText is not itself undone.
    s.undo();
    QCOMPARE(s.buffer().text(), text);
}

void TestEditSession::undoSteps_data() {
    // The edits start on "text" with the caret at 0. The list holds the text after each undo in
    // turn, so its length is also the number of steps expected.
    QTest::addColumn<Action>("edits");
    QTest::addColumn<QStringList>("afterEachUndo");
    QTest::newRow("a typed run is one step") << Action([](EditSession& s) {
        for (QStringView c : {u"a", u"b", u"c"})
            s.insertText(c);
    }) << QStringList{"text"};
    // The line end is a step of its own: the undos take back "c", then the CR LF, then "ab".
    QTest::newRow("Enter ends a typed run") << Action([](EditSession& s) {
        s.insertText(u"a");
        s.insertText(u"b");
        s.insertLineEnd();
        s.insertText(u"c");
    }) << QStringList{"ab\r\ntext", "abtext", "text"};
    QTest::newRow("a move ends a typed run") << Action([](EditSession& s) {
        s.insertText(u"a");
        s.move(Move::End);
        s.insertText(u"b");
    }) << QStringList{"atext", "text"};
    // What counts is where the next typing lands, not that the caret moved: "c" goes in at 2,
    // right where "ab" ended, so it joins the run.
    QTest::newRow("a move away and back keeps the typed run") << Action([](EditSession& s) {
        s.insertText(u"a");
        s.insertText(u"b");
        s.move(Move::End);
        s.setPosition(2);
        s.insertText(u"c");
    }) << QStringList{"text"};
    // Here "x" goes in at 1, between "a" and "b", so the first undo gives back "abtext".
    QTest::newRow("typing inside the run just typed is a step of its own")
        << Action([](EditSession& s) {
               s.insertText(u"a");
               s.insertText(u"b");
               s.setPosition(1);
               s.insertText(u"x");
           })
        << QStringList{"abtext", "text"};
    QTest::newRow("Backspaces merge") << Action([](EditSession& s) {
        s.move(Move::End);
        s.deletePreviousCharacter();
        s.deletePreviousCharacter();
    }) << QStringList{"text"};
    // The true flag marks the insertion as a paste. It ends in "q", inside a line, so the "x"
    // after it joins the same step.
    QTest::newRow("typing after a paste merges with it") << Action([](EditSession& s) {
        s.insertText(u"p\r\nq", true);
        s.insertText(u"x");
    }) << QStringList{"text"};
    QTest::newRow("typing after a paste that ends a line does not") << Action([](EditSession& s) {
        s.insertText(u"p\r\n", true);
        s.insertText(u"x");
    }) << QStringList{"p\r\ntext", "text"};
    // Unlike setText, replaceText can be undone, and one undo brings back the whole old text.
    QTest::newRow("replacing everything is one step")
        << Action([](EditSession& s) { s.replaceText(u"new\nlines"); }) << QStringList{"text"};
}

void TestEditSession::undoSteps() {
    QFETCH(Action, edits);
    QFETCH(QStringList, afterEachUndo);
    EditSession s;
    s.setText(QStringLiteral("text"));
    edits(s);
    // Kept before the undos, since redoing every step must lead back to exactly this text.
    const QString edited = s.buffer().text();
    for (const QString& expected : afterEachUndo) {
        QVERIFY(s.canUndo());
        s.undo();
        QCOMPARE(s.buffer().text(), expected);
    }
    // A step left over here would mean that edits expected to merge did not.
    QVERIFY(!s.canUndo());
    while (s.canRedo())
        s.redo();
    QCOMPARE(s.buffer().text(), edited);
}

void TestEditSession::trackedSelectionFollowsEdits() {
    EditSession s;
    s.setText(QStringLiteral("one two three"));
    // The kept selection covers "two", units 4 to 7. The session gets the address and updates this
    // object in place, so it must stay alive until untrack.
    EditSession::Tracked word{true, 4, 7};
    s.track(&word);
    s.setPosition(0);
    // Two units inserted ahead of the selection shift both its ends, from 4 and 7 to 6 and 9.
    s.insertText(u"xx");
    QCOMPARE(word.anchor, 6);
    QCOMPARE(word.position, 9);
    // Removing 7 to 9 takes the last two units of the kept range 6 to 9, leaving 6 to 7.
    s.setSelection(7, 9);
    s.removeSelectedText();
    QCOMPARE(word.start(), 6);
    QCOMPARE(word.end(), 7);
    // The removed range 5 to 8 covers all of 6 to 7, so both ends fall to 5, where the removal
    // starts.
    s.setSelection(5, 8);
    s.removeSelectedText();
    QCOMPARE(word.start(), 5);
    QCOMPARE(word.end(), 5);
    QVERIFY(!word.hasSelection());
    // A new text forgets the kept selection; a whole-text replacement collapses it too.
    EditSession::Tracked line{true, 0, 4};
    s.track(&line);
    s.setText(QStringLiteral("other text\r\nsecond"));
    QVERIFY(!line.hasSelection());
    QCOMPARE(line.position, 0);
    // The object is still tracked, so assigning to it is enough and no second call to track is
    // needed.
    line = {true, 2, 8};
    s.replaceText(u"new");
    QVERIFY(!line.hasSelection());
    // Both objects are destroyed before the session, which was declared first, so their addresses
    // are taken back here.
    s.untrack(&line);
    s.untrack(&word);
}

void TestEditSession::boxPositions() {
    EditSession s;
    s.setText(QStringLiteral("ab\r\ncd\ne\rf\r\n"));
    // Buffer positions on the first list pair with box positions on the second, where a CR LF
    // counts as one and a lone CR or LF also as one. Thus 4, after the first CR LF, is 3 in the
    // box, and the end, 12, is 10. Positions 3 and 11 are left out because they lie inside a pair.
    const QList<int> buffer = {0, 2, 4, 6, 7, 8, 9, 10, 12};
    const QList<int> box = {0, 2, 3, 5, 6, 7, 8, 9, 10};
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        QCOMPARE(s.boxPosition(buffer[i]), box[i]);
        QCOMPARE(s.bufferPosition(box[i]), buffer[i]);
    }
    // A CR LF typed at the start counts as one.
    s.insertText(u"\r\n");
    // The buffer is now 14 units long with three CR LF pairs, so the end is 14 - 3 = 11 in the
    // box.
    QCOMPARE(s.boxPosition(s.buffer().length()), 11);
    QCOMPARE(s.bufferPosition(1), 2);
}

QTEST_APPLESS_MAIN(TestEditSession)
#include "tst_editsession.moc"
