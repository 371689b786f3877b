#include "editor/editing/keymap.h"

#include <QTest>

using namespace orv::editor::editing;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(orv::editor::editing::Command)
Q_DECLARE_METATYPE(orv::editor::editing::StandardKey)

namespace {

using Keys = QList<StandardKey>;

// A text with its caret "|" and, where a selection is, its anchor "^".
struct Marked {
    QString text;
    qsizetype position = 0;
    qsizetype anchor = 0;
};

Marked parse(QString marked) {
    Marked m;
    const qsizetype caret = marked.indexOf(u'|');
    const qsizetype anchor = marked.indexOf(u'^');
    m.position = caret - (anchor >= 0 && anchor < caret ? 1 : 0);
    m.anchor = anchor < 0 ? m.position : anchor - (anchor > caret ? 1 : 0);
    m.text = marked.remove(u'|').remove(u'^');
    return m;
}

QString marked(const EditSession& session) {
    QString text = session.buffer().text();
    const qsizetype position = session.position();
    const qsizetype anchor = session.anchor();
    if (anchor != position && anchor > position)
        text.insert(anchor, u'^');
    text.insert(position, u'|');
    if (anchor != position && anchor < position)
        text.insert(anchor, u'^');
    return text;
}

} // namespace

// The key map without a window: which row a key press takes, what the box claims from the
// window's shortcuts, and what each command does to the text and the caret.
class TestKeyMap : public QObject {
    Q_OBJECT
private slots:
    void lookup_data();
    void lookup();
    void everyRowCanBeReached();
    void commands_data();
    void commands();
    void pressKey_data();
    void pressKey();
};

void TestKeyMap::lookup_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("text");
    // The standard keys that the platform (QKeySequence) says the press is.
    QTest::addColumn<Keys>("standard");
    QTest::addColumn<Command>("command");
    QTest::addColumn<bool>("claimed");
    using K = StandardKey;
    using C = Command;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    QTest::newRow("a letter is typed")
        << int(Qt::Key_A) << none << "a" << Keys{} << C::InsertText << true;
    QTest::newRow("Tab is typed") << int(Qt::Key_Tab) << none << "\t" << Keys{} << C::InsertText
                                  << true;
    QTest::newRow("Ctrl with a letter types nothing")
        << int(Qt::Key_Q) << ctrl << "\x11" << Keys{} << C::None << false;
    QTest::newRow("a format character is typed with Ctrl")
        << int(Qt::Key_unknown) << (ctrl | shift) << QString(QChar(0x200C)) << Keys{}
        << C::InsertText << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << "" << Keys{K::MoveToNextChar}
                           << C::MoveNextCharacter << true;
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << "" << Keys{K::SelectPreviousLine}
                              << C::SelectLineUp << true;
    QTest::newRow("the page keys are left to shortcuts")
        << int(Qt::Key_PageDown) << none << "" << Keys{K::MoveToNextPage} << C::PageDown << false;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << "" << Keys{K::MoveToStartOfDocument}
                               << C::MoveStart << true;
    QTest::newRow("Backspace whatever the platform says")
        << int(Qt::Key_Backspace) << none << "\b" << Keys{} << C::DeletePreviousCharacter << true;
    QTest::newRow("Shift+Backspace")
        << int(Qt::Key_Backspace) << shift << "\b" << Keys{} << C::DeletePreviousCharacter << true;
    QTest::newRow("Ctrl+Backspace deletes a word")
        << int(Qt::Key_Backspace) << ctrl << "\b" << Keys{K::DeleteStartOfWord}
        << C::DeleteStartOfWord << true;
    QTest::newRow("Enter") << int(Qt::Key_Return) << none << "\r"
                           << Keys{K::InsertParagraphSeparator} << C::InsertLineEnd << true;
    QTest::newRow("Shift+Enter on the keypad makes a line end too")
        << int(Qt::Key_Enter) << (shift | Qt::KeypadModifier) << "\r" << Keys{} << C::InsertLineEnd
        << true;
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << "" << Keys{K::Delete}
                            << C::DeleteNextCharacter << true;
    QTest::newRow("Shift+Delete cuts")
        << int(Qt::Key_Delete) << shift << "" << Keys{K::Cut} << C::Cut << true;
    QTest::newRow("Shift+Insert pastes, left to shortcuts")
        << int(Qt::Key_Insert) << shift << "" << Keys{K::Paste} << C::Paste << false;
    QTest::newRow("Ctrl+Shift+Insert pastes the selection")
        << int(Qt::Key_Insert) << (ctrl | shift) << "" << Keys{K::Paste} << C::PasteSelection
        << true;
    QTest::newRow("Ctrl+K") << int(Qt::Key_K) << ctrl << "\x0b" << Keys{K::DeleteEndOfLine}
                            << C::DeleteEndOfLine << true;
    QTest::newRow("Ctrl+U is left to shortcuts")
        << int(Qt::Key_U) << ctrl << "\x15" << Keys{K::DeleteCompleteLine} << C::DeleteCompleteLine
        << false;
    QTest::newRow("a key that is two standard keys takes the earlier row")
        << int(Qt::Key_A) << ctrl << "\x01" << Keys{K::Copy, K::SelectAll} << C::SelectAll << true;
    QTest::newRow("F2 is the window's")
        << int(Qt::Key_F2) << none << "" << Keys{} << C::None << false;
}

void TestKeyMap::lookup() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, text);
    QFETCH(Keys, standard);
    QFETCH(Command, command);
    QFETCH(bool, claimed);
    const KeyPress press{key, modifiers, text};
    const StandardKeyMatch matches = [&](StandardKey k) { return standard.contains(k); };
    const KeyBinding* binding = findKey(press, matches);
    QCOMPARE(binding ? binding->command : Command::None, command);
    QCOMPARE(claimsKey(press, matches), claimed);
}

// No row stands behind an earlier one with the same standard key and so never runs.
void TestKeyMap::everyRowCanBeReached() {
    int checked = 0;
    for (const KeyBinding& row : keyBindings()) {
        if (row.standard == StandardKey::None || row.key != 0)
            continue;
        const StandardKeyMatch matches = [&](StandardKey k) { return k == row.standard; };
        QCOMPARE(findKey(KeyPress{}, matches), &row);
        ++checked;
    }
    QVERIFY(checked > 0);
}

void TestKeyMap::commands_data() {
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");
    // What the view has still to do: Command::None when the session did it all.
    QTest::addColumn<Command>("rest");
    using C = Command;
    const auto row = [](const char* name, C command, const char* before, const char* after,
                        C rest = C::None, const char* typed = "") {
        QTest::newRow(name) << command << QString::fromUtf8(before) << QString::fromUtf8(typed)
                            << QString::fromUtf8(after) << rest;
    };
    row("Right", C::MoveNextCharacter, "a|b", "ab|");
    row("Shift+Right", C::SelectNextCharacter, "a|bc", "a^b|c");
    row("Shift+End", C::SelectEndOfLine, "a|b\r\nc", "a^b|\r\nc");
    row("Ctrl+Shift+End", C::SelectEnd, "a|b\r\nc", "a^b\r\nc|");
    row("Right at the end of a line steps over its CR LF", C::MoveNextCharacter, "a|\r\nb",
        "a\r\n|b");
    row("Shift+Up on the first line selects to the start", C::SelectLineUp, "ab|c", "|ab^c");
    row("Shift+Down on the last line selects to the end", C::SelectLineDown, "a\r\nb|c",
        "a\r\nb^c|");
    row("Shift+Up on another line is the view's", C::SelectLineUp, "a\r\nb|c", "a\r\nb|c",
        C::SelectLineUp);
    row("Up is the view's", C::MoveLineUp, "a|", "a|", C::MoveLineUp);
    row("Backspace at a line's start takes its CR LF", C::DeletePreviousCharacter, "a\r\n|b",
        "a|b");
    row("Delete at a line's end takes its CR LF", C::DeleteNextCharacter, "a|\r\nb", "a|b");
    row("Ctrl+Delete takes the word", C::DeleteEndOfWord, "|ab cd", "|cd");
    row("Ctrl+Backspace takes the selection only", C::DeleteStartOfWord, "ab ^c|d", "ab |d");
    row("Ctrl+K to the line's end", C::DeleteEndOfLine, "a|bc\r\nd", "a|\r\nd");
    row("Ctrl+K at a line's end joins the lines", C::DeleteEndOfLine, "ab|\r\ncd", "ab|cd");
    row("Ctrl+K at the very end does nothing", C::DeleteEndOfLine, "ab|", "ab|");
    row("Ctrl+U empties the line", C::DeleteCompleteLine, "a\r\nb|c\r\nd", "a\r\n|\r\nd");
    row("Enter makes a CR LF", C::InsertLineEnd, "a|b", "a\r\n|b");
    row("Enter types over the selection", C::InsertLineEnd, "^ab|c", "\r\n|c");
    row("a letter", C::InsertText, "a|b", "ax|b", C::None, "x");
    row("a letter over the selection", C::InsertText, "a^bc|", "ax|", C::None, "x");
    row("Ctrl+C is the view's", C::Copy, "^ab|", "^ab|", C::Copy);
    row("Ctrl+Z is the view's", C::Undo, "a|", "a|", C::Undo);
}

void TestKeyMap::commands() {
    QFETCH(Command, command);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);
    QFETCH(Command, rest);
    const Marked start = parse(before);
    EditSession session;
    session.setText(start.text);
    session.setSelection(start.anchor, start.position);
    QCOMPARE(marked(session), before);
    QCOMPARE(runKeyCommand(session, command, typed), rest);
    QCOMPARE(marked(session), after);
}

// A press in one call: found, the input method's text committed first where the row says so,
// then done on the session; a key that no row takes is left alone.
void TestKeyMap::pressKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Keys>("standard");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("commits");
    QTest::addColumn<QString>("after");
    QTest::addColumn<Command>("rest");
    using K = StandardKey;
    using C = Command;
    QTest::newRow("typed") << int(Qt::Key_X) << "x" << Keys{} << true << true << "ax|b" << C::None;
    QTest::newRow("a move") << int(Qt::Key_Right) << "" << Keys{K::MoveToNextChar} << true << false
                            << "ab|" << C::None;
    QTest::newRow("undo, the view's")
        << int(Qt::Key_Z) << "" << Keys{K::Undo} << true << true << "a|b" << C::Undo;
    QTest::newRow("a page key, the view's")
        << int(Qt::Key_PageDown) << "" << Keys{K::MoveToNextPage} << true << false << "a|b"
        << C::PageDown;
    QTest::newRow("F2, the window's")
        << int(Qt::Key_F2) << "" << Keys{} << false << false << "a|b" << C::None;
}

void TestKeyMap::pressKey() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(Keys, standard);
    QFETCH(bool, taken);
    QFETCH(bool, commits);
    QFETCH(QString, after);
    QFETCH(Command, rest);
    EditSession session;
    session.setText(u"ab"_s);
    session.setPosition(1);
    QStringList committed;
    const KeyOutcome outcome = orv::editor::editing::pressKey(
        session, KeyPress{key, Qt::NoModifier, text},
        [&](StandardKey k) { return standard.contains(k); }, [&] { committed << marked(session); });
    QCOMPARE(outcome.taken, taken);
    QCOMPARE(outcome.rest, rest);
    // Committed before the command ran.
    QCOMPARE(committed, commits ? QStringList{u"a|b"_s} : QStringList());
    QCOMPARE(marked(session), after);
}

QTEST_APPLESS_MAIN(TestKeyMap)
#include "tst_keymap.moc"
