// Drags in the document box with the real pointer on a real X server (xdotool moves it and
// holds its button, as a hand does; a drag and drop runs the window system's own loop), side
// by side with the stock plain text box, which makes the same gestures: a selection dragged to
// another place inside the box moves there and Ctrl+Z puts it back, a drop on the selection
// itself changes nothing, and a press held below or above the box scrolls it and takes the
// selection along.
#include "editor/window/documentbox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>

#include <functional>

using orv::editor::window::DocumentBox;

namespace {

QString asParagraphs(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

QString numberedLines(int count) {
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    return text + QStringLiteral("last");
}

// The position of the start of `line` in a text whose line ends are "\n".
int lineStart(const QString& text, int line) {
    int position = 0;
    for (int i = 0; i < line; ++i)
        position = int(text.indexOf(u'\n', position)) + 1;
    return position;
}

// One box under test, the document box or the stock box, seen through the same calls: the text
// with each line end one "\n", the caret and the anchor counted that way, and the viewport
// point of a position.
struct Subject {
    QAbstractScrollArea* widget;
    std::function<QString()> text;
    std::function<int()> position;
    std::function<int()> anchor;
    std::function<void(int, int)> select;
    std::function<QPoint(int)> pointOf;
    std::function<int()> topLine;
};

Subject subjectOf(DocumentBox& box) {
    return {&box,
            [&box] { return asParagraphs(box.text()); },
            [&box] { return int(box.session().boxPosition(box.session().position())); },
            [&box] { return int(box.session().boxPosition(box.session().anchor())); },
            [&box](int anchor, int position) {
                const auto& b = box.buffer();
                box.session().setSelection(b.positionFromLf(anchor), b.positionFromLf(position));
            },
            [&box](int lfPosition) {
                const qsizetype position = box.buffer().positionFromLf(lfPosition);
                auto& session = box.session();
                const qsizetype anchor = session.anchor();
                const qsizetype caret = session.position();
                session.setSelection(position, position);
                const QPoint point = box.cursorRect().center();
                session.setSelection(anchor, caret);
                return point;
            },
            [&box] { return box.firstVisibleLine(); }};
}

class Stock : public QPlainTextEdit {
public:
    using QPlainTextEdit::firstVisibleBlock;
};

Subject subjectOf(Stock& stock) {
    return {&stock,
            [&stock] { return stock.toPlainText(); },
            [&stock] { return stock.textCursor().position(); },
            [&stock] { return stock.textCursor().anchor(); },
            [&stock](int anchor, int position) {
                QTextCursor cursor = stock.textCursor();
                cursor.setPosition(anchor);
                cursor.setPosition(position, QTextCursor::KeepAnchor);
                stock.setTextCursor(cursor);
            },
            [&stock](int position) {
                QTextCursor cursor(stock.document());
                cursor.setPosition(position);
                return stock.cursorRect(cursor).center();
            },
            [&stock] { return stock.firstVisibleBlock().blockNumber(); }};
}

// The pointer pressed at `from`, moved to `to` in steps, held there for `holdMs`, released;
// the points are the viewport's. xdotool runs while the test's event loop goes on, so that
// the box sees every move (and a drag's own loop runs inside the box's mouse move).
void gesture(const Subject& s, QPoint from, QPoint to, int holdMs) {
    const QPoint a = s.widget->viewport()->mapToGlobal(from);
    const QPoint b = s.widget->viewport()->mapToGlobal(to);
    const auto move = [](QPoint p) {
        return QStringList{QStringLiteral("mousemove"), QString::number(p.x()),
                           QString::number(p.y())};
    };
    const auto words = [](const char* text) { return QString::fromLatin1(text).split(u' '); };
    QStringList args = words("mousemove --sync");
    args << QString::number(a.x()) << QString::number(a.y());
    args += words("sleep 0.2 mousedown 1 sleep 0.1");
    const int steps = 12;
    for (int i = 1; i <= steps; ++i)
        args += move(a + (b - a) * i / steps) + words("sleep 0.04");
    // A last small move at the target, as a hand never holds quite still.
    args += move(b + QPoint(1, 0));
    args << QStringLiteral("sleep") << QString::number(holdMs / 1000.0);
    args += words("mouseup 1 sleep 0.2");
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), args);
    QVERIFY2(xdotool.waitForStarted(), "xdotool does not start");
    QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 20000);
    QCOMPARE(xdotool.exitCode(), 0);
    QTest::qWait(100);
}

} // namespace

class TestDocumentBoxDrag : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void dragMovesTheSelection();
    void dropOnTheSelectionChangesNothing();
    void heldBelowAndAboveScrolls();

private:
    void setText(const QString& text);

    std::unique_ptr<QWidget> m_window;
    DocumentBox* m_box = nullptr;
    Stock* m_stock = nullptr;
};

void TestDocumentBoxDrag::initTestCase() {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("needs a real X server: run through tests/tools/with-x.sh");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QFAIL("xdotool is missing (Debian package xdotool)");
}

void TestDocumentBoxDrag::init() {
    m_window = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(m_window.get());
    m_box = new DocumentBox;
    m_stock = new Stock;
    m_stock->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QAbstractScrollArea* w :
         {static_cast<QAbstractScrollArea*>(m_box), static_cast<QAbstractScrollArea*>(m_stock)}) {
        QFont font(QStringLiteral("IPAGothic"));
        font.setPointSizeF(11.25);
        w->setFont(font);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->setFixedSize(420, 260);
        layout->addWidget(w);
    }
    m_window->move(40, 40);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QCOMPARE(m_box->viewport()->size(), m_stock->viewport()->size());
}

void TestDocumentBoxDrag::setText(const QString& text) {
    m_box->setText(text);
    m_stock->setPlainText(asParagraphs(text));
    QApplication::processEvents();
}

void TestDocumentBoxDrag::dragMovesTheSelection() {
    const QString text = QStringLiteral("alpha beta gamma\r\nsecond line\r\nthird line");
    setText(text);
    const QString moved = QStringLiteral("alpha  gamma\nsecondbeta line\nthird line");
    for (const Subject& s : {subjectOf(*m_box), subjectOf(*m_stock)}) {
        s.widget->setFocus();
        s.select(6, 10); // "beta"
        // From inside "beta" to the place after "second" (position 23 of the text as it is).
        const QPoint from = (s.pointOf(7) + s.pointOf(8)) / 2;
        const QPoint to = s.pointOf(23);
        gesture(s, from, to, 300);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(s.text(), moved);
        // Departure: the box leaves the moved text selected where it went, so that it can be
        // seen and dragged on; the stock box leaves the caret after it.
        if (s.widget == m_box) {
            QCOMPARE(s.anchor(), 19);
            QCOMPARE(s.position(), 23);
        }
        // One undo puts the text back where it was.
        QTest::keyClick(s.widget, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(s.text(), asParagraphs(text));
    }
}

void TestDocumentBoxDrag::dropOnTheSelectionChangesNothing() {
    const QString text = QStringLiteral("alpha beta gamma\r\nsecond line");
    setText(text);
    for (const Subject& s : {subjectOf(*m_box), subjectOf(*m_stock)}) {
        s.widget->setFocus();
        s.select(6, 16); // "beta gamma"
        gesture(s, (s.pointOf(7) + s.pointOf(8)) / 2, s.pointOf(14), 300);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(s.text(), asParagraphs(text));
    }
    // Departure: in the box the drop does nothing at all: the selection stays, and there is no
    // step to undo. The stock box takes the text out and puts it back as an edit of its own,
    // and the selection is gone.
    QCOMPARE(m_box->session().selectedText(), QStringLiteral("beta gamma"));
    QVERIFY(!m_box->session().canUndo());
}

void TestDocumentBoxDrag::heldBelowAndAboveScrolls() {
    setText(numberedLines(300));
    for (const Subject& s : {subjectOf(*m_box), subjectOf(*m_stock)}) {
        s.widget->setFocus();
        QScrollBar* bar = s.widget->verticalScrollBar();
        const QRect view = s.widget->viewport()->rect();
        // Held below the box: the text scrolls up under the pointer and the selection, from the
        // press on, follows to the bottom line in view.
        const int start = lineStart(s.text(), 2);
        s.select(start, start);
        gesture(s, s.pointOf(start), QPoint(view.center().x(), view.bottom() + 40), 800);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(bar->value() > 10, qPrintable(QString::number(bar->value())));
        QCOMPARE(s.anchor(), start);
        const int bottomLine = s.topLine() + view.height() / s.widget->fontMetrics().height();
        const int caretLine = int(s.text().left(s.position()).count(u'\n'));
        QVERIFY2(
            qAbs(caretLine - bottomLine) <= 2,
            qPrintable(
                QStringLiteral("caret on line %1, bottom line %2").arg(caretLine).arg(bottomLine)));

        // Held above the box: it scrolls back down to the start, and the selection goes
        // from the new press to the first line.
        const int top = bar->value();
        const int pressed = s.position();
        s.select(pressed, pressed); // a press in the selection would drag it
        gesture(s, s.pointOf(pressed), QPoint(view.center().x(), view.top() - 40), 1500);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(bar->value() < top - 10, qPrintable(QString::number(bar->value())));
        QCOMPARE(s.anchor(), pressed);
        const int caretTop = int(s.text().left(s.position()).count(u'\n'));
        QVERIFY2(
            qAbs(caretTop - s.topLine()) <= 1,
            qPrintable(
                QStringLiteral("caret on line %1, top line %2").arg(caretTop).arg(s.topLine())));
    }
}

QTEST_MAIN(TestDocumentBoxDrag)
#include "tst_documentboxdrag.moc"
