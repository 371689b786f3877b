// The document box against the stock plain text box as a screen reader sees them: every query
// of the accessible text interface, at every offset, and the accessibility events that each
// edit and move sends. The departures are said where the test handles them.
#include "editor/editing/boundaries.h"
#include "editor/window/documentbox.h"
#include "tests/editor/window/stockbox.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

using orv::editor::editing::wordAt;
using orv::editor::editing::WordSpan;
using orv::editor::window::DocumentBox;
using orv::testsupport::asParagraphs;
using orv::testsupport::boxFont;

namespace {

QString rectText(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

const char* boundaryName(QAccessible::TextBoundaryType type) {
    switch (type) {
    case QAccessible::CharBoundary:
        return "character";
    case QAccessible::WordBoundary:
        return "word";
    case QAccessible::SentenceBoundary:
        return "sentence";
    case QAccessible::ParagraphBoundary:
        return "paragraph";
    case QAccessible::LineBoundary:
        return "line";
    case QAccessible::NoBoundary:
        break;
    }
    return "no boundary";
}

// The text events that reach the accessibility bridge, each written as one line.
QStringList* g_events = nullptr;
QObject* g_listened = nullptr;

void recordEvent(QAccessibleEvent* event) {
    if (!g_events || event->object() != g_listened)
        return;
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        *g_events << QStringLiteral("caret %1")
                         .arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
        break;
    case QAccessible::TextSelectionChanged: {
        auto* e = static_cast<QAccessibleTextSelectionEvent*>(event);
        *g_events << QStringLiteral("selection %1-%2 caret %3")
                         .arg(qMin(e->selectionStart(), e->selectionEnd()))
                         .arg(qMax(e->selectionStart(), e->selectionEnd()))
                         .arg(e->cursorPosition());
        break;
    }
    case QAccessible::TextInserted: {
        auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
        // Departure: a line end is told as "\n", where the stock box tells its paragraph
        // separator.
        *g_events << QStringLiteral("insert %1 \"%2\"")
                         .arg(e->changePosition())
                         .arg(QString(e->textInserted()).replace(QChar::ParagraphSeparator, u'\n'));
        break;
    }
    case QAccessible::TextRemoved: {
        // Departure: the removed characters themselves are told, where the stock box tells as
        // many spaces; only their number is compared.
        auto* e = static_cast<QAccessibleTextRemoveEvent*>(event);
        *g_events
            << QStringLiteral("remove %1 %2").arg(e->changePosition()).arg(e->textRemoved().size());
        break;
    }
    case QAccessible::TextUpdated: {
        auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
        *g_events << QStringLiteral("update %1 %2 \"%3\"")
                         .arg(e->changePosition())
                         .arg(e->textRemoved().size())
                         .arg(QString(e->textInserted()).replace(QChar::ParagraphSeparator, u'\n'));
        break;
    }
    default:
        break;
    }
}

// The texts whose lines mix kinds of characters (kanji, kana, punctuation beyond ASCII), where
// the box's words end at each change of kind.
const QList<int> kMixedKinds = {3, 5, 8};

const QStringList kTexts = {
    QString(),
    QStringLiteral("abc def  ghi."),
    QStringLiteral("  indented\r\n\r\nafter an empty line\r\n"),
    QStringLiteral("日本語のテキストです。次の文です！\r\n二行目"),
    QStringLiteral("foo.bar(baz) = 1; Is it? Yes. No!"),
    QStringLiteral("ｶﾀｶﾅ　全角の空白　あり\nLF\rCR\r\nCRLF"),
    QStringLiteral("𠀋𡈽 two surrogate pairs 😀 and e\u0301 combining"),
    QStringLiteral("tab\tstop\there   \r\n"),
    QStringLiteral("「「括弧」」と。。"),
    QStringLiteral("\r\n\r\n"),
};

} // namespace

class TestAccessibleDifferential : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void queries_data();
    void queries();
    void events_data();
    void events();

private:
    QAccessibleTextInterface* ours() const {
        return QAccessible::queryAccessibleInterface(m_box.get())->textInterface();
    }
    QAccessibleTextInterface* stock() const {
        return QAccessible::queryAccessibleInterface(m_stock.get())->textInterface();
    }
    void setText(const QString& text);
    std::unique_ptr<DocumentBox> m_box;
    std::unique_ptr<QPlainTextEdit> m_stock;
};

void TestAccessibleDifferential::initTestCase() {
    QAccessible::installUpdateHandler(recordEvent);
    // The bridge becomes active once it has found the accessibility bus.
    QWidget probe;
    QAccessible::queryAccessibleInterface(&probe);
    [[maybe_unused]] const bool active =
        QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000);
}

void TestAccessibleDifferential::init() {
    m_box = std::make_unique<DocumentBox>();
    m_stock = std::make_unique<QPlainTextEdit>();
    m_stock->setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QAbstractScrollArea* w : {static_cast<QAbstractScrollArea*>(m_box.get()),
                                   static_cast<QAbstractScrollArea*>(m_stock.get())}) {
        w->setFont(boxFont());
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->resize(500, 300);
        w->move(0, 0);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    QCOMPARE(m_box->viewport()->size(), m_stock->viewport()->size());
}

void TestAccessibleDifferential::cleanup() {
    g_events = nullptr;
    m_box.reset();
    m_stock.reset();
}

void TestAccessibleDifferential::setText(const QString& text) {
    m_box->setText(text);
    m_stock->setPlainText(asParagraphs(text));
    m_stock->moveCursor(QTextCursor::Start);
    QCoreApplication::processEvents();
}

void TestAccessibleDifferential::queries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("mixedKinds");
    for (int i = 0; i < kTexts.size(); ++i) {
        const qsizetype length = asParagraphs(kTexts[i]).size();
        const bool mixed = kMixedKinds.contains(i);
        QTest::addRow("text %d, caret at the start", i) << kTexts[i] << 0 << 0 << mixed;
        QTest::addRow("text %d, a selection", i)
            << kTexts[i] << int(length / 3) << int(length - length / 4) << mixed;
    }
}

void TestAccessibleDifferential::queries() {
    QFETCH(QString, text);
    QFETCH(int, anchor);
    QFETCH(int, position);
    QFETCH(bool, mixedKinds);
    setText(text);
    for (QAccessibleTextInterface* t : {ours(), stock()}) {
        t->setSelection(0, anchor, position);
        if (anchor == position)
            t->setCursorPosition(position);
    }
    QAccessibleTextInterface* a = ours();
    QAccessibleTextInterface* b = stock();
    QCOMPARE(a->characterCount(), b->characterCount());
    const int count = b->characterCount();
    QCOMPARE(a->text(0, count), b->text(0, count));
    QCOMPARE(a->cursorPosition(), b->cursorPosition());
    QCOMPARE(a->selectionCount(), b->selectionCount());
    int s1, e1, s2, e2;
    a->selection(0, &s1, &e1);
    b->selection(0, &s2, &e2);
    QCOMPARE(QPoint(s1, e1), QPoint(s2, e2));

    using Query =
        QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
    const std::pair<const char*, Query> queries[] = {
        {"at", &QAccessibleTextInterface::textAtOffset},
        {"before", &QAccessibleTextInterface::textBeforeOffset},
        {"after", &QAccessibleTextInterface::textAfterOffset},
    };
    const QAccessible::TextBoundaryType types[] = {
        QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
        QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};
    // Offsets from one before the text to one after it; those outside mean the caret's.
    for (int offset = -1; offset <= count + 1; ++offset) {
        if (mixedKinds) {
            // Departure: where a line mixes kinds of characters, a word ends at each change of
            // kind (tst_boundaries); the word at an offset is then the one that a double click
            // there selects, and the words before and after it follow from it as the stock
            // box's do from its own.
            const auto word = [&](int at) {
                if (at < 0 || at > count)
                    at = a->cursorPosition();
                const auto& session = m_box->session();
                const auto& buffer = session.buffer();
                const qsizetype p = session.bufferPosition(at);
                const qsizetype line = buffer.lineOf(p);
                const qsizetype start = buffer.lineStart(line);
                const WordSpan w = wordAt(buffer.line(line), p - start);
                return QPoint(int(session.boxPosition(start + w.start)),
                              int(session.boxPosition(start + w.end)));
            };
            const QPoint at = word(offset);
            const QPoint expected[] = {at, word(at.x() > 0 ? at.x() - 1 : offset), word(at.y())};
            for (int q = 0; q < 3; ++q) {
                const QString got =
                    (a->*queries[q].second)(offset, QAccessible::WordBoundary, &s1, &e1);
                QCOMPARE(QPoint(s1, e1), expected[q]);
                QCOMPARE(got, a->text(s1, e1));
            }
        }
        for (const auto& [name, query] : queries) {
            for (QAccessible::TextBoundaryType type : types) {
                if (mixedKinds && type == QAccessible::WordBoundary)
                    continue;
                s1 = e1 = s2 = e2 = -2;
                const QString got = (a->*query)(offset, type, &s1, &e1);
                const QString expected = (b->*query)(offset, type, &s2, &e2);
                if (got != expected || s1 != s2 || e1 != e2)
                    QFAIL(
                        qPrintable(QStringLiteral("%1 %2 at %3: box %4-%5 \"%6\", stock %7-%8 "
                                                  "\"%9\"")
                                       .arg(QLatin1String(name), QLatin1String(boundaryName(type)))
                                       .arg(offset)
                                       .arg(s1)
                                       .arg(e1)
                                       .arg(got)
                                       .arg(s2)
                                       .arg(e2)
                                       .arg(expected)));
            }
        }
    }
    // Departure: the stock box places every line's characters at the top of its view; the box
    // places them on their line, where the stock box's caret rectangle is.
    for (int offset = 0; offset <= count; ++offset) {
        QRect stockRect = b->characterRect(offset);
        if (!stockRect.isNull()) {
            QTextCursor cursor(m_stock->document());
            cursor.setPosition(offset);
            stockRect.moveTop(
                m_stock->viewport()->mapToGlobal(m_stock->cursorRect(cursor).topLeft()).y());
        }
        const QRect ourRect = a->characterRect(offset);
        if (ourRect != stockRect)
            QFAIL(qPrintable(QStringLiteral("characterRect(%1): box %2, stock %3")
                                 .arg(offset)
                                 .arg(rectText(ourRect), rectText(stockRect))));
    }
    // Departure: the stock box answers no point (its layout cannot hit-test, and says -1); the
    // box answers the offset that a click there puts the caret at, as the stock box's click
    // does, and -1 outside its view. Points over the whole view and a little around it.
    const QPoint origin = m_stock->viewport()->mapToGlobal(QPoint(0, 0));
    const QRect view = m_stock->viewport()->rect();
    for (int y = -5; y < view.height() + 10; y += 7) {
        for (int x = -5; x < view.width() + 10; x += 13) {
            const QPoint p(x, y);
            QCOMPARE(b->offsetAtPoint(origin + p), -1);
            const int expected = view.contains(p) ? m_stock->cursorForPosition(p).position() : -1;
            const int got = a->offsetAtPoint(origin + p);
            if (got != expected)
                QFAIL(qPrintable(QStringLiteral("offsetAtPoint(%1,%2): box %3, stock %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got)
                                     .arg(expected)));
        }
    }
}

void TestAccessibleDifferential::events_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");
    // Keys: a letter types it, "<" and ">" are Left and Right, "{" and "}" Shift+Left and
    // Shift+Right, "[" and "]" Ctrl+Left and Ctrl+Right, "^" and "$" Home and End, "v" Down,
    // "b" Backspace, "B" Ctrl+Backspace, "D" Delete, "d" Ctrl+Delete, "e" Enter, "a" Ctrl+A, "z"
    // Ctrl+Z.
    QTest::newRow("moves without a selection")
        << QStringLiteral("abc def\r\nghi") << QStringLiteral(">>]]<[^$v^");
    QTest::newRow("a selection grows, shrinks and ends")
        << QStringLiteral("abc def\r\nghi") << QStringLiteral(">}}}{><");
    QTest::newRow("typing and backspace") << QStringLiteral("日本語") << QStringLiteral(">xyzbb<b");
    QTest::newRow("typing over a selection") << QStringLiteral("abc def") << QStringLiteral("}}}x");
    QTest::newRow("enter and undo") << QStringLiteral("ab\r\ncd") << QStringLiteral(">ezz");
    QTest::newRow("select all and delete") << QStringLiteral("ab\r\ncd") << QStringLiteral("ab");
    QTest::newRow("delete a word") << QStringLiteral("one two three") << QStringLiteral(">dd");
    QTest::newRow("delete and backspace a word")
        << QStringLiteral("one two three") << QStringLiteral(">>>>>DDwB");
}

void TestAccessibleDifferential::events() {
    // The events reach only an active bridge: on a real display with an accessibility bus.
    if (!QAccessible::isActive()) {
        if (qEnvironmentVariableIsSet("ORV_EXPECT_ACCESSIBILITY"))
            QFAIL("the accessibility bridge did not become active");
        QSKIP("no accessibility bridge on this platform: tst_accessibledifferential_x11 runs this");
    }
    QFETCH(QString, text);
    QFETCH(QString, keys);
    setText(text);
    QStringList heard[2];
    QWidget* boxes[2] = {m_box.get(), m_stock.get()};
    for (int i = 0; i < 2; ++i) {
        boxes[i]->setFocus();
        g_listened = boxes[i];
        g_events = &heard[i];
        for (QChar k : keys) {
            switch (k.unicode()) {
            case u'<':
                QTest::keyClick(boxes[i], Qt::Key_Left);
                break;
            case u'>':
                QTest::keyClick(boxes[i], Qt::Key_Right);
                break;
            case u'{':
                QTest::keyClick(boxes[i], Qt::Key_Left, Qt::ShiftModifier);
                break;
            case u'}':
                QTest::keyClick(boxes[i], Qt::Key_Right, Qt::ShiftModifier);
                break;
            case u'[':
                QTest::keyClick(boxes[i], Qt::Key_Left, Qt::ControlModifier);
                break;
            case u']':
                QTest::keyClick(boxes[i], Qt::Key_Right, Qt::ControlModifier);
                break;
            case u'^':
                QTest::keyClick(boxes[i], Qt::Key_Home);
                break;
            case u'$':
                QTest::keyClick(boxes[i], Qt::Key_End);
                break;
            case u'v':
                QTest::keyClick(boxes[i], Qt::Key_Down);
                break;
            case u'b':
                QTest::keyClick(boxes[i], Qt::Key_Backspace);
                break;
            case u'd':
                QTest::keyClick(boxes[i], Qt::Key_Delete, Qt::ControlModifier);
                break;
            case u'D':
                QTest::keyClick(boxes[i], Qt::Key_Delete);
                break;
            case u'B': {
                QTest::keyClick(boxes[i], Qt::Key_Backspace, Qt::ControlModifier);
                // Departure: the stock box's Ctrl+Backspace moves its caret without telling
                // (its text control leaves out the signal, see tst_differential); the box tells
                // the move. The stock box's control is made to give the signal it left out.
                if (boxes[i] == m_stock.get() && !heard[i].last().startsWith(u"caret")) {
                    QObject* control = nullptr;
                    for (QObject* child : m_stock->children()) {
                        if (child->inherits("QWidgetTextControl"))
                            control = child;
                    }
                    QVERIFY(control);
                    QVERIFY(QMetaObject::invokeMethod(control, "cursorPositionChanged"));
                }
                break;
            }
            case u'e':
                QTest::keyClick(boxes[i], Qt::Key_Return);
                break;
            case u'a':
                QTest::keyClick(boxes[i], Qt::Key_A, Qt::ControlModifier);
                break;
            case u'z':
                QTest::keyClick(boxes[i], Qt::Key_Z, Qt::ControlModifier);
                break;
            default:
                QTest::keyClicks(boxes[i], QString(k));
                break;
            }
            heard[i] << QStringLiteral("-- %1").arg(k);
        }
        g_events = nullptr;
    }
    // Departure: the stock box tells the caret twice after an undo, the box once; a caret event
    // that repeats the one before it is left out of both.
    for (QStringList& events : heard)
        events.erase(std::unique(events.begin(), events.end(),
                                 [](const QString& a, const QString& b) {
                                     return a == b && a.startsWith(u"caret");
                                 }),
                     events.end());
    QCOMPARE(heard[0].join(u'\n'), heard[1].join(u'\n'));
    QVERIFY(!heard[1].isEmpty());
}

QTEST_MAIN(TestAccessibleDifferential)
#include "tst_accessibledifferential.moc"
