#include "editor/window/documentbox.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <utility>
#include <vector>

using orv::editor::window::DocumentBox;

// The document box's own behaviour, beside what the differential test compares with the stock
// box: the exact text, line ends kept as they are, the window's commands, the clipboard,
// the input method and what a screen reader is given.
class TestDocumentBox : public QObject {
    Q_OBJECT
private slots:
    void exactText_data();
    void exactText();
    void replaceIsUndoable();
    void asideComesBackAsItWas();
    void typedLineEnds_data();
    void typedLineEnds();
    void tabIsTyped();
    void copyGivesLineEndsAsLf();
    void pasteMakesLineEndsCrLf_data();
    void pasteMakesLineEndsCrLf();
    void movedTextKeepsItsLineEnds();
    void tripleClickSelectsOneLine();
    void pressAfterAScrollIsNoTripleClick();
    void shiftClickAfterDoubleClick();
    void keptXOverAnIgnoredClick();
    void newTextKeepsNothingOfTheCaret();
    void scrollsLineByLine();
    void keysRepaintWhatChanged();
    void inputMethod();
    void contextMenuHasQtTexts();
    void accessibleText();
    void accessibleAnswersFitTheBus();
    void longLine();
    void wordsByKind();
};

namespace {

// Lines "line 1" to "line <count>", each ended by CR LF, with a lone LF and a lone CR in some.
QString numberedLines(int count) {
    QString text;
    for (int i = 1; i <= count; ++i) {
        text += QStringLiteral("line %1").arg(i);
        if (i % 7 == 0)
            text += u'\n';
        if (i % 11 == 0)
            text += u'\r';
        text += QStringLiteral("\r\n");
    }
    return text;
}

void showBox(DocumentBox& box) {
    box.resize(400, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setFocus();
}

} // namespace

void TestDocumentBox::exactText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("CR LF") << "a\r\nb";
    QTest::newRow("only CR LF") << "\r\n";
    QTest::newRow("two CR LF at the end") << "x\r\n\r\n";
    QTest::newRow("mixed line ends") << "\r\n\ra\r\n\nb\r\r\n\n\r\nc\r";
    QTest::newRow("lone CR before CR LF") << "\r\r\n";
    QTest::newRow("LF CR") << "\n\r";
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0b\r\n");
    QTest::newRow("line and paragraph separators") << QString::fromUtf8("a\u2028b\u2029c");
    QTest::newRow("private use of the code page")
        << QString::fromUtf8("\ue000\ue757\uf780\uf7ff\uf8f0\uf8f3\r\n");
    QTest::newRow("Japanese") << "表示\r\nｶﾅ～";
    QTest::newRow("many lines") << numberedLines(300);
}

void TestDocumentBox::exactText() {
    QFETCH(QString, text);
    DocumentBox box;
    showBox(box);
    box.setText(text);
    QCOMPARE(box.text(), text);
    // Typing at the end and taking it back leaves every line end as it was.
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, "xy");
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.text(), text + QStringLiteral("xy\r\n"));
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.text(), text);
    box.replaceText(QStringLiteral("other"));
    box.undo();
    QCOMPARE(box.text(), text);
}

void TestDocumentBox::replaceIsUndoable() {
    DocumentBox box;
    showBox(box);
    box.setText("first\nline\r\n");
    QTest::keyClicks(&box, "typed ");
    box.replaceText(QString());
    QCOMPARE(box.text(), QString());
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("typed first\nline\r\n"));
    QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("first\nline\r\n"));
    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(box.text(), QString());
}

void TestDocumentBox::asideComesBackAsItWas() {
    DocumentBox box;
    showBox(box);
    box.setText(numberedLines(100));
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, "xy");
    box.moveCursor(QTextCursor::Left);
    const qsizetype caret = box.session().position();
    const int top = box.verticalScrollBar()->value();
    QVERIFY(top > 0);
    const QString text = box.text();

    box.setAside();
    QCOMPARE(box.text(), QString());
    QCOMPARE(box.verticalScrollBar()->value(), 0);
    box.restoreAside();
    QCOMPARE(box.text(), text);
    QCOMPARE(box.session().position(), caret);
    QCOMPARE(box.verticalScrollBar()->value(), top);
    QTest::keyClicks(&box, "!");
    QCOMPARE(box.text(), text.chopped(1) + QStringLiteral("!y"));
    box.undo();
    box.undo();
    QCOMPARE(box.text(), numberedLines(100));

    // Setting a text lets the aside go: nothing comes back.
    box.setAside();
    box.setText("new");
    box.restoreAside();
    QCOMPARE(box.text(), QStringLiteral("new"));
}

void TestDocumentBox::typedLineEnds_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter)
                                  << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+keypad Enter")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier);
}

void TestDocumentBox::typedLineEnds() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    DocumentBox box;
    showBox(box);
    box.setText("ab\ncd");
    box.moveCursor(QTextCursor::Right);
    QTest::keyClick(&box, Qt::Key(key), modifiers);
    QCOMPARE(box.text(), QStringLiteral("a\r\nb\ncd"));
    QCOMPARE(box.session().position(), 3);
    QCOMPARE(box.buffer().lineCount(), 3);
}

void TestDocumentBox::tabIsTyped() {
    DocumentBox box;
    showBox(box);
    QTest::keyClick(&box, Qt::Key_Tab);
    QCOMPARE(box.text(), QStringLiteral("\t"));
    QVERIFY(box.hasFocus());
}

void TestDocumentBox::copyGivesLineEndsAsLf() {
    DocumentBox box;
    showBox(box);
    box.setText(QString::fromUtf8("a\r\nb\nc\rd\u00a0\u2028e"));
    box.selectAll();
    box.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("a\nb\nc\nd\u00a0\u2028e"));
    box.cut();
    QCOMPARE(box.text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromUtf8("a\nb\nc\nd\u00a0\u2028e"));
}

void TestDocumentBox::pasteMakesLineEndsCrLf_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("LF") << "x\ny\n"
                        << "x\r\ny\r\n";
    QTest::newRow("CR LF") << "x\r\ny"
                           << "x\r\ny";
    QTest::newRow("lone CR") << "x\ry"
                             << "x\r\ny";
    QTest::newRow("CR, then LF") << "x\r\r\n\n"
                                 << "x\r\n\r\n\r\n";
    QTest::newRow("separators") << QString::fromUtf8("x\u2028y\u2029z") << "x\r\ny\r\nz";
    QTest::newRow("Japanese") << "日本\n語"
                              << "日本\r\n語";
    QTest::newRow("none") << "\u00a0x\ty"
                          << "\u00a0x\ty";
}

void TestDocumentBox::pasteMakesLineEndsCrLf() {
    QFETCH(QString, pasted);
    QFETCH(QString, inserted);
    DocumentBox box;
    showBox(box);
    box.setText("[]");
    box.moveCursor(QTextCursor::Right);
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), "[" + inserted + "]");
    QCOMPARE(box.session().position(), 1 + inserted.size());
    // A clipboard that offers no text changes nothing.
    auto* picture = new QMimeData;
    picture->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
    QGuiApplication::clipboard()->setMimeData(picture);
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), "[" + inserted + "]");
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("[]"));
}

void TestDocumentBox::movedTextKeepsItsLineEnds() {
    DocumentBox box;
    showBox(box);
    box.setText("a\rb\nc|end");
    box.session().setSelection(0, 5);
    const qsizetype target = box.text().indexOf(u'|') + 1;
    // The move itself, as a drop of the box's own selection makes it.
    box.session().moveSelection(target, false);
    QCOMPARE(box.text(), QStringLiteral("|a\rb\ncend"));
    QCOMPARE(box.session().selectedText(), QStringLiteral("a\rb\nc"));
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("a\rb\nc|end"));
    box.session().setSelection(0, 5);
    box.session().moveSelection(target, true);
    QCOMPARE(box.text(), QStringLiteral("a\rb\nc|a\rb\ncend"));
}

void TestDocumentBox::tripleClickSelectsOneLine() {
    DocumentBox box;
    showBox(box);
    box.setText(QStringLiteral("first line\r\nsecond line\r\nthird"));
    const int y = box.cursorRect().height() * 3 / 2 + 4;
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, QPoint(30, y));
    QCOMPARE(box.session().selectedText(), QStringLiteral("second"));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(30, y));
    QCOMPARE(box.session().selectedText(), QStringLiteral("second line\r\n"));
    // A double click on an empty line selects nothing, not a word of the line above.
    box.setText(QStringLiteral("word\r\n\r\nnext"));
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, QPoint(30, y));
    QVERIFY(!box.hasSelection());
    QCOMPARE(box.session().position(), 6);
}

// A press soon after a double click at the same place of the screen, but with the text
// scrolled in between, is on another line: a click there, not a triple click. (The stock box
// compares the two places on the screen and would select the caret's line, out of view.)
void TestDocumentBox::pressAfterAScrollIsNoTripleClick() {
    DocumentBox box;
    showBox(box);
    box.setText(numberedLines(100));
    const QPoint point(30, box.cursorRect().height() * 3 / 2 + 4);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, point);
    QVERIFY(box.hasSelection());
    box.verticalScrollBar()->setValue(10);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, point);
    QVERIFY(!box.hasSelection());
    QCOMPARE(box.buffer().lineOf(box.session().position()), 11);
}

// What a double or a triple click leaves for a Shift+click, as in the stock box: the word
// selection grows to the word under the pointer, but not from the very start of a line; a new
// text forgets the line of a triple click.
void TestDocumentBox::shiftClickAfterDoubleClick() {
    DocumentBox box;
    showBox(box);
    box.setText(QStringLiteral("first word\r\nsecond line\r\nthird"));
    const int height = box.cursorRect().height();
    const auto lineY = [&](int line) {
        return int(DocumentBox::kMargin) + height * line + height / 2;
    };
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, QPoint(30, lineY(1)));
    QCOMPARE(box.session().selectedText(), QStringLiteral("second"));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(1, lineY(0)));
    QCOMPARE(box.session().selectedText(), QStringLiteral("second"));
    const int inFirst = int(DocumentBox::kMargin) + box.fontMetrics().horizontalAdvance(u'f');
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(inFirst, lineY(0)));
    QCOMPARE(box.session().selectedText(), QStringLiteral("first word\r\nsecond"));

    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, QPoint(30, lineY(1)));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(30, lineY(1)));
    QCOMPARE(box.session().selectedText(), QStringLiteral("second line\r\n"));
    box.setText(QStringLiteral("one two three\r\nfour"));
    const QPoint inTwo(int(DocumentBox::kMargin) + box.fontMetrics().horizontalAdvance("one t"),
                       lineY(0));
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, inTwo);
    QCOMPARE(box.session().anchor(), 0);
    QCOMPARE(box.session().position(), box.positionAt(inTwo));
}

// Up and Down keep their x over a Shift+click that changes nothing, as the stock box's text
// cursor keeps it; a click that sets the caret forgets it.
void TestDocumentBox::keptXOverAnIgnoredClick() {
    DocumentBox box;
    showBox(box);
    box.setText(QStringLiteral("a first line\r\nab\r\nanother line"));
    const int height = box.cursorRect().height();
    const auto lineY = [&](int line) {
        return int(DocumentBox::kMargin) + height * line + height / 2;
    };
    const int inFirst = int(DocumentBox::kMargin) + box.fontMetrics().horizontalAdvance("a fi");
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, QPoint(inFirst, lineY(0)));
    QCOMPARE(box.session().selectedText(), QStringLiteral("first"));
    QTest::keyClick(&box, Qt::Key_Right); // after "a first"
    const int keptX = box.cursorRect().x();
    QTest::keyClick(&box, Qt::Key_Down); // the end of "ab"
    QCOMPARE(box.session().position(), 16);
    // At the start of a line the word selection does not grow: the click is ignored.
    QTest::mouseClick(box.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(1, lineY(2)));
    QCOMPARE(box.session().position(), 16);
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.session().position(), box.positionAt(QPointF(keptX, lineY(2))));
    QVERIFY(box.session().position() > 18 + 2);
    QTest::keyClick(&box, Qt::Key_Up);
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, box.cursorRect().center());
    QCOMPARE(box.session().position(), 16);
    const int x = box.cursorRect().x();
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.session().position(), box.positionAt(QPointF(x, lineY(2))));
}

// A new text starts with nothing of the old one's caret: the page keys move from where the caret
// is, as in a box that never held another text.
void TestDocumentBox::newTextKeepsNothingOfTheCaret() {
    DocumentBox used;
    DocumentBox fresh;
    showBox(used);
    showBox(fresh);
    used.setText(numberedLines(100));
    used.session().setPosition(used.buffer().lineStart(5));
    QTest::keyClick(&used, Qt::Key_PageUp);
    QCOMPARE(used.session().position(), 0);
    used.setText(numberedLines(100));
    fresh.setText(numberedLines(100));
    QTest::keyClick(&used, Qt::Key_PageDown);
    QTest::keyClick(&fresh, Qt::Key_PageDown);
    QCOMPARE(used.session().position(), fresh.session().position());
    QCOMPARE(used.firstVisibleLine(), fresh.firstVisibleLine());
}

void TestDocumentBox::scrollsLineByLine() {
    DocumentBox box;
    showBox(box);
    const int count = 5000;
    box.setText(numberedLines(count) + QStringLiteral("last"));
    QScrollBar* bar = box.verticalScrollBar();
    QCOMPARE(bar->maximum(), box.buffer().lineCount() - bar->pageStep());
    bar->setValue(1234);
    QCOMPARE(box.firstVisibleLine(), 1234);
    const qsizetype top = box.positionAt(QPointF(1, 1));
    QCOMPARE(box.buffer().lineOf(top), 1234);
    QTest::keyClick(&box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(box.session().position(), box.buffer().length());
    QVERIFY(box.viewport()->rect().contains(box.cursorRect()));
    QVERIFY(bar->value() >= bar->maximum() - 1);
    const int bottom = bar->value();
    QTest::keyClick(&box, Qt::Key_PageUp);
    QVERIFY(bar->value() < bottom - bar->pageStep() / 2);
}

namespace {

// The view's pixels as the window shows them (its backing store), after the pending paints.
QImage shownView(DocumentBox& box) {
    QCoreApplication::processEvents();
    QWidget* window = box.window();
    const QPoint at = box.viewport()->mapTo(window, QPoint());
    return box.screen()
        ->grabWindow(window->winId(), at.x(), at.y(), box.viewport()->width(),
                     box.viewport()->height())
        .toImage();
}

// Counts the paints of a widget and the height of what they painted.
class Paints : public QObject {
public:
    explicit Paints(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    int height = 0; // of the last paint
protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count;
            height = static_cast<QPaintEvent*>(event)->region().boundingRect().height();
        }
        return false;
    }
};

} // namespace

// A key repaints what it changed, no more (a typed character its line, not the view or the
// scroll bars), and what the window shows after each key is what a paint of the whole view
// shows: nothing stale is left where lines moved, grew, went or were selected.
void TestDocumentBox::keysRepaintWhatChanged() {
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0); // the caret shown, not blinking
    DocumentBox box;
    showBox(box);
    box.setText(numberedLines(40));
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_Down);
    QTest::keyClick(&box, Qt::Key_End);
    shownView(box);
    // Each character as a key that gives it.
    const auto type = [&box](const QString& text) {
        return [&box, text] {
            for (const QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(&box, &press);
            }
        };
    };
    Paints view(box.viewport()), vertical(box.verticalScrollBar());
    type(QStringLiteral("a"))();
    shownView(box);
    QCOMPARE(view.count, 1);
    QVERIFY2(view.height <= 2 * box.fontMetrics().lineSpacing(),
             qPrintable(QString::number(view.height)));
    QCOMPARE(vertical.count, 0);

    const auto key = [&box](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        return [&box, key, modifiers] { QTest::keyClick(&box, key, modifiers); };
    };
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"typed", type(QStringLiteral("abc"))},
        {"Left and Enter",
         [&] {
             key(Qt::Key_Left)();
             key(Qt::Key_Return)();
         }},
        {"Backspace joining lines",
         [&] {
             key(Qt::Key_Home)();
             key(Qt::Key_Backspace)();
         }},
        {"selected down", key(Qt::Key_Down, Qt::ShiftModifier)},
        {"selected further", key(Qt::Key_Down, Qt::ShiftModifier)},
        {"selected back", key(Qt::Key_Up, Qt::ShiftModifier)},
        {"typed over the selection", type(QStringLiteral("x"))},
        {"undone", key(Qt::Key_Z, Qt::ControlModifier)},
        {"kanji in an ASCII line", type(QStringLiteral("日本語の行"))},
        {"typed past the right edge", type(QString(80, u'w'))},
        {"back to the start of the line", key(Qt::Key_Home)},
        {"lines at the end removed",
         [&] {
             key(Qt::Key_End, Qt::ControlModifier)();
             for (int i = 0; i < 30; ++i)
                 key(Qt::Key_Backspace)();
         }},
        {"lines at the end added",
         [&] {
             for (int i = 0; i < 3; ++i)
                 key(Qt::Key_Return)();
         }},
        {"all selected", key(Qt::Key_A, Qt::ControlModifier)},
        {"all removed", key(Qt::Key_Backspace)},
    };
    for (const auto& [what, step] : steps) {
        step();
        const QImage shown = shownView(box);
        box.viewport()->repaint();
        QVERIFY2(shown == shownView(box), what);
    }
    QApplication::setCursorFlashTime(flashTime);
}

void TestDocumentBox::inputMethod() {
    DocumentBox box;
    showBox(box);
    box.setText(QStringLiteral("前\r\n選ぶ後"));
    box.session().setSelection(3, 5);
    QCOMPARE(box.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("選ぶ後"));
    QCOMPARE(box.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    QCOMPARE(box.inputMethodQuery(Qt::ImAnchorPosition).toInt(), 0);
    QCOMPARE(box.inputMethodQuery(Qt::ImCurrentSelection).toString(), QStringLiteral("選ぶ"));

    // The preedit is shown at the caret, not put into the text; the commit replaces the
    // selection.
    QTextCharFormat underline;
    underline.setFontUnderline(true);
    QInputMethodEvent preedit(QStringLiteral("にほん"),
                              {{QInputMethodEvent::TextFormat, 0, 3, underline},
                               {QInputMethodEvent::Cursor, 3, 1, QVariant()}});
    QApplication::sendEvent(&box, &preedit);
    QCOMPARE(box.text(), QStringLiteral("前\r\n後"));
    const QRect caret = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY(caret.left() > box.fontMetrics().horizontalAdvance(QStringLiteral("にほ")));
    box.grab();
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(&box, &commit);
    QCOMPARE(box.text(), QStringLiteral("前\r\n日本後"));
    QCOMPARE(box.session().position(), 5);
    // As in the stock box, the preedit took the selection away in an edit of its own.
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("前\r\n後"));
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("前\r\n選ぶ後"));
}

void TestDocumentBox::contextMenuHasQtTexts() {
    DocumentBox box;
    showBox(box);
    box.setText(QStringLiteral("abc"));
    box.session().setSelection(0, 2);
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList names;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        names << action->objectName();
        QVERIFY(!action->text().isEmpty());
    }
    QCOMPARE(names, QStringList({"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste",
                                 "edit-delete", "select-all"}));
    QCOMPARE(menu->actions().first()->text().section(u'\t', 0, 0),
             QCoreApplication::translate("QWidgetTextControl", "&Undo"));
    menu->findChild<QAction*>(QStringLiteral("edit-delete"))->trigger();
    QCOMPARE(box.text(), QStringLiteral("c"));
}

void TestDocumentBox::accessibleText() {
    DocumentBox box;
    showBox(box);
    box.setText(QStringLiteral("ab\r\ncd\ne\rf"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().multiLine);
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text);
    QCOMPARE(text->characterCount(), 9);
    QCOMPARE(text->text(0, 9), QStringLiteral("ab\ncd\ne\nf"));
    // One mapping both ways: each line end is one offset.
    box.session().setPosition(4);
    QCOMPARE(text->cursorPosition(), 3);
    text->setCursorPosition(6);
    QCOMPARE(box.session().position(), 7);
    text->setSelection(0, 1, 8);
    QCOMPARE(box.session().selectedText(), QStringLiteral("b\r\ncd\ne\r"));
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    QCOMPARE(start, 1);
    QCOMPARE(end, 8);
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    QVERIFY(editable);
    editable->insertText(3, QStringLiteral("X"));
    QCOMPARE(box.text(), QStringLiteral("ab\r\nXcd\ne\rf"));
}

void TestDocumentBox::accessibleAnswersFitTheBus() {
    // An answer longer than the accessibility bus carries would cut the program off the bus:
    // a screen reader is given the first 32 Mi characters of a longer one, and never half of a
    // surrogate pair.
    constexpr int kMost = 32 << 20;
    DocumentBox box;
    showBox(box);
    const QString first = QString(kMost - 1, u'a') + QStringLiteral("😀b");
    box.setText(first + QStringLiteral("\r\n次の行"));
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&box)->textInterface();
    const int count = text->characterCount();
    QCOMPARE(count, first.size() + 4);
    QCOMPARE(text->text(0, count), first.first(kMost - 1));
    QCOMPARE(text->text(1, count), first.sliced(1, kMost));
    QCOMPARE(text->text(kMost - 2, count), first.sliced(kMost - 2) + QStringLiteral("\n次の行"));
    struct Query {
        QAccessible::TextBoundaryType type;
        int offset;
    };
    for (const Query query :
         {Query{QAccessible::LineBoundary, 5}, Query{QAccessible::ParagraphBoundary, kMost},
          Query{QAccessible::NoBoundary, 0}}) {
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(query.offset, query.type, &start, &end),
                 first.first(kMost - 1));
        QCOMPARE(start, 0);
        QCOMPARE(end, kMost - 1);
    }
    int start = -1;
    int end = -1;
    QCOMPARE(text->textAtOffset(count - 1, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("次の行"));
    QCOMPARE(start, count - 3);
    QCOMPARE(end, count);
}

void TestDocumentBox::longLine() {
    // A line of a million characters without a line end: shown, typed into and scrolled.
    DocumentBox box;
    showBox(box);
    const QString line(1'000'000, u'あ');
    box.setText(line);
    box.grab();
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClicks(&box, "z");
    QCOMPARE(box.text().size(), line.size() + 1);
    QVERIFY(box.horizontalScrollBar()->value() > 0);
    box.grab();
    QTest::keyClick(&box, Qt::Key_Home);
    QCOMPARE(box.horizontalScrollBar()->value(), 0);
    // A click lands on the character under it, and the caret is drawn there.
    const int y = box.cursorRect().center().y();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(200, y));
    const qsizetype column = box.session().position();
    QVERIFY(column > 5);
    QVERIFY(qAbs(box.cursorRect().x() - 200) <= box.fontMetrics().horizontalAdvance(u'あ'));
    QTest::keyClick(&box, Qt::Key_Right);
    QTest::keyClick(&box, Qt::Key_Backspace);
    QCOMPARE(box.session().position(), column);
    QCOMPARE(box.text().size(), line.size());
}

void TestDocumentBox::wordsByKind() {
    // The keys and the double click on a Japanese sentence, as a user tries them.
    DocumentBox box;
    showBox(box);
    const QString line = QStringLiteral("日本語のテキスト、漢字とかなとASCII混在");
    box.setText(line + QStringLiteral("\r\n"));
    QList<qsizetype> stops;
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(&box, Qt::Key_Right, Qt::ControlModifier);
        stops << box.session().position();
    }
    QCOMPARE(stops, (QList<qsizetype>{3, 4, 8, 9, 11, 15, 20, 22}));
    QTest::keyClick(&box, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(box.session().selectedText(), QStringLiteral("混在"));
    QTest::keyClick(&box, Qt::Key_End);
    QTest::keyClick(&box, Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("日本語のテキスト、漢字とかなとASCII\r\n"));
    QTest::keyClick(&box, Qt::Key_Home);
    QTest::keyClick(&box, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(box.text(), QStringLiteral("のテキスト、漢字とかなとASCII\r\n"));
    box.session().setPosition(2);
    const QPoint point = box.cursorRect().center() + QPoint(2, 0);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(box.session().selectedText(), QStringLiteral("テキスト"));
}

QTEST_MAIN(TestDocumentBox)
#include "tst_documentbox.moc"
