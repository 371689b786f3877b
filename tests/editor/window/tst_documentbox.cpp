#include "window/documentbox.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextCursor>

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
};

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
}

void TestDocumentBox::exactText() {
    QFETCH(QString, text);
    DocumentBox box;
    box.setText(text);
    QCOMPARE(box.text(), text);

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
    QCOMPARE(box.text(), QStringLiteral("a\r\nb\r\nc"));
}

void TestDocumentBox::copyGivesLineEndsBack() {
    DocumentBox box;
    box.setText(QString::fromUtf8("a\nb\r\nc\u00a0"));
    box.selectAll();
    box.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("a\nb\nc\u00a0"));
}

QTEST_MAIN(TestDocumentBox)
#include "tst_documentbox.moc"
