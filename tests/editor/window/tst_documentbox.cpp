#include "window/documentbox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <functional>

using kardo::DocumentBox;

class TestDocumentBox : public QObject {
    Q_OBJECT
private slots:
    void exactText_data();
    void exactText();
    void replaceIsUndoable();
    void asideComesBackAsItWas();
    void typedLineEnds();
    void copyGivesLineEndsBack();
    void movedTextKeepsItsLineEnds();
    void pastedLineSeparatorsBreakLines();
    void textFollowsEdits_data();
    void textFollowsEdits();
    void textFollowsRandomEdits();
    void scrollsLineByLine();
    void tripleClickSelectsLines();
};

namespace {

// The exact text read afresh from the box's characters, for comparison with the text that the
// box keeps in step with its edits.
QString readBack(const DocumentBox& box) {
    QString text;
    for (const QChar c : box.document()->toRawText()) {
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            text += QStringLiteral("\r\n");
        else if (c == QChar(DocumentBox::kLoneLf))
            text += u'\n';
        else if (c == QChar(DocumentBox::kLoneCr))
            text += u'\r';
        else if (c == QChar(DocumentBox::kLineSeparator))
            text += QChar::LineSeparator;
        else
            text += c;
    }
    return text;
}

void setCaret(DocumentBox& box, int position, int anchor = -1) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

using Edit = std::function<void(DocumentBox&)>;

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

// The lines that the box shows for its characters: one for each line end and one more.
int linesShown(const DocumentBox& box) {
    const QString raw = box.document()->toRawText();
    return int(raw.count(QChar::ParagraphSeparator) + raw.count(QChar::LineSeparator)) + 1;
}

} // namespace

Q_DECLARE_METATYPE(Edit)

void TestDocumentBox::exactText_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("CR LF") << "a\r\nb";
    QTest::newRow("only CR LF") << "\r\n";
    QTest::newRow("two CR LF at the end") << "x\r\n\r\n";
    QTest::newRow("starts with CR LF") << "\r\nx";
    QTest::newRow("only line ends") << "\r\n\r\n\r\n";
    QTest::newRow("mixed line ends") << "\r\n\ra\r\n\nb\r\r\n\n\r\nc\r";
    QTest::newRow("lone LF") << "a\nb\r\n";
    QTest::newRow("lone CR") << "a\rb\r\n";
    QTest::newRow("lone CR before CR LF") << "\r\r\n";
    QTest::newRow("LF CR") << "\n\r";
    QTest::newRow("lone line ends at both ends") << "\na\r";
    QTest::newRow("no-break space") << QString::fromUtf8("a\u00a0b\r\n");
    QTest::newRow("tabs and trailing spaces") << "\t x  \r\n  ";
    QTest::newRow("line separator") << QString::fromUtf8("a\u2028b");
    QTest::newRow("private use of the code page")
        << QString::fromUtf8("\ue000\ue757\uf780\uf7ff\uf8f0\uf8f3\r\n");
    QTest::newRow("Japanese") << "表示\r\nｶﾅ～";
    // More lines than the box puts into one paragraph, and lines longer than a paragraph's
    // length.
    QTest::newRow("many lines") << numberedLines(3 * DocumentBox::kGroupLines + 5);
    QTest::newRow("long lines") << QString(DocumentBox::kGroupLength + 3, u'表') + "\r\n" +
                                       QString(DocumentBox::kGroupLength, u'a') + "\r\n\r\nb";
    QTest::newRow("lone line ends only") << QString(100, u'\n') + QString(100, u'\r');
}

void TestDocumentBox::exactText() {
    QFETCH(QString, text);
    DocumentBox box;
    box.setText(text);
    QCOMPARE(box.text(), text);
    QCOMPARE(box.document()->lineCount(), linesShown(box));

    // Read the box itself rather than the text it was given.
    QTextCursor cursor(box.document());
    cursor.insertText("x");
    cursor.deletePreviousChar();
    QCOMPARE(box.text(), text);

    box.replaceText(QStringLiteral("other"));
    box.replaceText(text);
    cursor.insertText("y");
    cursor.deletePreviousChar();
    QCOMPARE(box.text(), text);
}

void TestDocumentBox::replaceIsUndoable() {
    DocumentBox box;
    box.setText("first\nline\r\n");
    box.replaceText("");
    QCOMPARE(box.text(), QString());
    box.setFocus();
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("first\nline\r\n"));
}

void TestDocumentBox::asideComesBackAsItWas() {
    DocumentBox box;
    box.show();
    box.setFocus();
    box.setText("ab\ncd\r\n");
    box.moveCursor(QTextCursor::End);
    QTest::keyClicks(&box, "xy");
    box.moveCursor(QTextCursor::Left);
    const int caret = box.textCursor().position();

    box.setAside();
    QCOMPARE(box.text(), QString());
    box.restoreAside();
    QCOMPARE(box.text(), QStringLiteral("ab\ncd\r\nxy"));
    QCOMPARE(box.textCursor().position(), caret);
    QTest::keyClicks(&box, "!");
    QCOMPARE(box.text(), QStringLiteral("ab\ncd\r\nx!y"));
    box.undo();
    box.undo();
    QCOMPARE(box.text(), QStringLiteral("ab\ncd\r\n"));

    // Setting a text lets the aside go: nothing comes back.
    box.setAside();
    box.setText("new");
    box.restoreAside();
    QCOMPARE(box.text(), QStringLiteral("new"));
    QCOMPARE(box.font(), box.document()->defaultFont());
}

void TestDocumentBox::typedLineEnds() {
    DocumentBox box;
    box.show();
    box.setFocus();
    QTest::keyClicks(&box, "a");
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClicks(&box, "b");
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&box, "c");
    QTest::keyClick(&box, Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
    QTest::keyClicks(&box, "d");
    QCOMPARE(box.text(), QStringLiteral("a\r\nb\r\nc\r\nd"));
}

void TestDocumentBox::copyGivesLineEndsBack() {
    DocumentBox box;
    box.setText(QString::fromUtf8("a\nb\r\nc\u00a0"));
    box.selectAll();
    box.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("a\nb\nc\u00a0"));
}

void TestDocumentBox::movedTextKeepsItsLineEnds() {
    // Cut and paste inside the box, as a drag does: a lone LF and a lone CR stay what they were.
    DocumentBox box;
    box.setText(QStringLiteral("one\ntwo\r\nthree\rfour"));
    setCaret(box, 8, 0); // "one", the lone LF, "two" and the paragraph break
    box.cut();
    setCaret(box, box.document()->characterCount() - 1);
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("three\rfourone\ntwo\r\n"));
    QCOMPARE(readBack(box), box.text());
}

void TestDocumentBox::pastedLineSeparatorsBreakLines() {
    // Text from other programs may hold Unicode line and paragraph separators, which the code
    // page cannot store: they become line ends, as the box shows them.
    DocumentBox box;
    box.setText(QStringLiteral("x"));
    setCaret(box, 1);
    QApplication::clipboard()->setText(QString::fromUtf8("a\u2028b\u2029c"));
    box.paste();
    QCOMPARE(box.text(), QStringLiteral("xa\r\nb\r\nc"));
    QCOMPARE(readBack(box), box.text());
}

void TestDocumentBox::textFollowsEdits_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<QString>("expected");

    // Box positions count a paragraph break as one character.
    QTest::newRow("typing") << "ab\r\ncd\r\n"
                            << Edit([](DocumentBox& box) {
                                   setCaret(box, 4);
                                   QTest::keyClicks(&box, "xy");
                               })
                            << "ab\r\ncxyd\r\n";
    QTest::newRow("Backspace joins two lines") << "ab\r\ncd" << Edit([](DocumentBox& box) {
        setCaret(box, 3);
        QTest::keyClick(&box, Qt::Key_Backspace);
    }) << "abcd";
    QTest::newRow("Delete joins two lines") << "ab\r\ncd" << Edit([](DocumentBox& box) {
        setCaret(box, 2);
        QTest::keyClick(&box, Qt::Key_Delete);
    }) << "abcd";
    QTest::newRow("Enter splits a line") << "表示\r\nｶﾅ" << Edit([](DocumentBox& box) {
        setCaret(box, 4);
        QTest::keyClick(&box, Qt::Key_Return);
    }) << "表示\r\nｶ\r\nﾅ";
    QTest::newRow("Backspace at the end") << "ab\r\n"
                                          << Edit([](DocumentBox& box) {
                                                 box.moveCursor(QTextCursor::End);
                                                 QTest::keyClick(&box, Qt::Key_Backspace);
                                                 QTest::keyClick(&box, Qt::Key_Backspace);
                                             })
                                          << "a";
    QTest::newRow("typing at the end") << "a\r\n"
                                       << Edit([](DocumentBox& box) {
                                              box.moveCursor(QTextCursor::End);
                                              QTest::keyClicks(&box, "z");
                                          })
                                       << "a\r\nz";
    QTest::newRow("paste with line breaks") << "ab" << Edit([](DocumentBox& box) {
        QApplication::clipboard()->setText(QStringLiteral("1\r\n2\n\u00a03"));
        setCaret(box, 1);
        box.paste();
    }) << QStringLiteral("a1\r\n2\r\n\u00a03b");
    QTest::newRow("cut across lines") << "ab\r\ncd\r\nef" << Edit([](DocumentBox& box) {
        setCaret(box, 5, 1);
        box.cut();
    }) << "a\r\nef";
    QTest::newRow("typing over a selection of everything") << "ab\r\ncd\r\n"
                                                           << Edit([](DocumentBox& box) {
                                                                  box.selectAll();
                                                                  QTest::keyClicks(&box, "z");
                                                              })
                                                           << "z";
    QTest::newRow("Backspace over everything") << "ab\r\n\ncd\r" << Edit([](DocumentBox& box) {
        box.selectAll();
        QTest::keyClick(&box, Qt::Key_Backspace);
    }) << "";
    QTest::newRow("undo and redo of typing") << "ab\r\n"
                                             << Edit([](DocumentBox& box) {
                                                    box.moveCursor(QTextCursor::End);
                                                    QTest::keyClicks(&box, "xy");
                                                    QTest::keyClick(&box, Qt::Key_Return);
                                                    box.undo();
                                                    box.undo();
                                                    box.redo();
                                                })
                                             << "ab\r\nxy";
    QTest::newRow("undo and redo of replacing everything")
        << "ab\rc\r\n"
        << Edit([](DocumentBox& box) {
               box.replaceText(QStringLiteral("new\nline\r\n"));
               box.moveCursor(QTextCursor::End);
               QTest::keyClicks(&box, "q");
               box.undo();
               box.undo();
               QCOMPARE(box.text(), QStringLiteral("ab\rc\r\n"));
               box.redo();
           })
        << "new\nline\r\n";
    // Once the character between them is gone, a lone CR and a lone LF make CR LF.
    QTest::newRow("between a lone CR and a lone LF") << "a\rb\nc" << Edit([](DocumentBox& box) {
        setCaret(box, 2);
        QTest::keyClick(&box, Qt::Key_Delete);
    }) << "a\r\nc";
    QTest::newRow("next to lone line ends") << "\n\r\r\n\n"
                                            << Edit([](DocumentBox& box) {
                                                   setCaret(box, 1);
                                                   QTest::keyClicks(&box, "x");
                                                   setCaret(box, 4);
                                                   QTest::keyClick(&box, Qt::Key_Backspace);
                                               })
                                            << "\nx\r\n";
    QTest::newRow("input method") << "ab\r\n"
                                  << Edit([](DocumentBox& box) {
                                         setCaret(box, 1);
                                         QInputMethodEvent preedit(QStringLiteral("かんじ"), {});
                                         QApplication::sendEvent(&box, &preedit);
                                         QInputMethodEvent commit;
                                         commit.setCommitString(QStringLiteral("漢字"));
                                         QApplication::sendEvent(&box, &commit);
                                     })
                                  << "a漢字b\r\n";
}

void TestDocumentBox::textFollowsEdits() {
    QFETCH(QString, start);
    QFETCH(Edit, edit);
    QFETCH(QString, expected);
    DocumentBox box;
    box.show();
    box.setFocus();
    box.setText(start);
    edit(box);
    QCOMPARE(box.text(), expected);
    QCOMPARE(readBack(box), expected);
}

void TestDocumentBox::textFollowsRandomEdits() {
    // Insertions of text with every kind of line end, removals across lines, moves, undo and
    // redo, in a fixed random order: after each one the kept text is what the box holds.
    const QStringList pieces = {"a",      "表",       "ｶﾅ",
                                "\r\n",   "\n",       "\r",
                                "x\r\ny", "\r\n\r\n", QString::fromUtf8("\u00a0"),
                                "\t",     "\r\r\n\n"};
    QRandomGenerator random(932);
    DocumentBox box;
    box.setText(QStringLiteral("start\r\nline\rtwo\nthree\r\n") +
                numberedLines(3 * DocumentBox::kGroupLines));
    for (int step = 0; step < 400; ++step) {
        const int length = box.document()->characterCount() - 1;
        QTextCursor cursor(box.document());
        cursor.setPosition(int(random.bounded(length + 1)));
        switch (random.bounded(6)) {
        case 0:
        case 1:
            cursor.insertText(pieces[random.bounded(int(pieces.size()))]);
            break;
        case 2:
            cursor.setPosition(qMin(length, cursor.position() + int(random.bounded(6))),
                               QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        case 3: {
            // A move, as dragging a selection makes it: one edit that the box reports once.
            const int from = cursor.position();
            cursor.setPosition(qMin(length, from + int(random.bounded(8))),
                               QTextCursor::KeepAnchor);
            const QString moved = cursor.selectedText();
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            cursor.setPosition(int(random.bounded(box.document()->characterCount())));
            cursor.insertText(moved + pieces[random.bounded(int(pieces.size()))]);
            cursor.endEditBlock();
            break;
        }
        case 4:
            box.undo();
            break;
        default:
            box.redo();
            break;
        }
        QCOMPARE(box.text(), readBack(box));
        QCOMPARE(box.document()->lineCount(), linesShown(box));
    }
}

void TestDocumentBox::scrollsLineByLine() {
    // The scroll bar counts every line, also in paragraphs never laid out: at any value it
    // shows the line of that number at the top, and at its end the last line, after loading,
    // after a new width or font, after a document comes back from aside, and after an undo
    // brings many lines back.
    DocumentBox box;
    box.resize(300, 200);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const int count = 20 * DocumentBox::kGroupLines;
    const QString text = numberedLines(count) + QStringLiteral("last");
    const auto lineAt = [&box](int y) {
        QTextCursor cursor = box.cursorForPosition(QPoint(10, y));
        cursor.movePosition(QTextCursor::StartOfLine);
        cursor.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    const auto scrollsRight = [&](const char* when) {
        QScrollBar* const bar = box.verticalScrollBar();
        const int middle = count / 2 + 3;
        bar->setValue(middle);
        const QString top = lineAt(box.fontMetrics().height() / 2 + 4);
        bar->setValue(bar->maximum());
        const QString bottom = lineAt(box.viewport()->height() - box.fontMetrics().height());
        if (top == QStringLiteral("line %1").arg(middle + 1) && bottom == QStringLiteral("last"))
            return true;
        qWarning() << when << "top" << top << "bottom" << bottom;
        return false;
    };

    box.setText(text);
    QCOMPARE(box.document()->lineCount(), count + 1);
    QVERIFY(scrollsRight("loaded"));
    // Two lines made one and back, inside a paragraph far below the view: the scroll bar
    // follows.
    box.verticalScrollBar()->setValue(0);
    const int maximum = box.verticalScrollBar()->maximum();
    const QTextBlock paragraph = box.document()->lastBlock().previous();
    QTextCursor far(box.document());
    far.setPosition(paragraph.position() + int(paragraph.text().lastIndexOf(QChar::LineSeparator)));
    far.deleteChar();
    QCOMPARE(box.verticalScrollBar()->maximum(), maximum - 1);
    box.undo();
    QCOMPARE(box.verticalScrollBar()->maximum(), maximum);
    box.resize(400, 250);
    QApplication::processEvents();
    QVERIFY(scrollsRight("wider"));
    QFont font = box.font();
    font.setPointSize(font.pointSize() + 3);
    box.setFont(font);
    QApplication::processEvents();
    QVERIFY(scrollsRight("new font"));
    box.setAside();
    box.restoreAside();
    QVERIFY(scrollsRight("back from aside"));
    box.replaceText(QString());
    box.undo();
    QCOMPARE(box.text(), text);
    QVERIFY(scrollsRight("undone"));
}

void TestDocumentBox::tripleClickSelectsLines() {
    DocumentBox box;
    box.resize(300, 400);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.setText(numberedLines(DocumentBox::kGroupLines));
    const int lineHeight = box.fontMetrics().height();
    // The middle of the third line: the first line's caret, two lines down.
    const QPoint third(20,
                       box.cursorRect(QTextCursor(box.document())).center().y() + 2 * lineHeight);
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, third);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, third);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, third);
    box.copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 3\n"));

    // A drag after the triple click takes whole lines, here up to the fifth.
    QTest::mouseDClick(box.viewport(), Qt::LeftButton, {}, third);
    QTest::mousePress(box.viewport(), Qt::LeftButton, {}, third);
    QMouseEvent move(QEvent::MouseMove, third + QPoint(0, 2 * lineHeight),
                     box.viewport()->mapToGlobal(third + QPoint(0, 2 * lineHeight)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    QTest::mouseRelease(box.viewport(), Qt::LeftButton, {}, third + QPoint(0, 2 * lineHeight));
    box.copy();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 3\nline 4\nline 5\n"));
}

QTEST_MAIN(TestDocumentBox)
#include "tst_documentbox.moc"
