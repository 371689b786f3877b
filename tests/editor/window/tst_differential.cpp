// The document box against the stock plain text box: the same seeded random operations on
// both, the text, the caret and the selection compared after every step.
//
// KARDO_DIFFERENTIAL_RUNS sets the number of sequences (a longer run), KARDO_DIFFERENTIAL_STEPS
// their length, KARDO_DIFFERENTIAL_SEED the first seed ("random" draws one): any of them makes
// one run of that many sequences (50 and 120 steps unless set, one after another on the same
// two boxes) in place of the rows below. KARDO_DIFFERENTIAL_TRACE prints every step. A failing
// step prints the seed and the operations that led to it.
#include "editor/editing/boundaries.h"
#include "editor/window/documentbox.h"
#include "tests/editor/window/stockbox.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

#include <functional>

using orv::editor::editing::EditSession;
using orv::editor::editing::wordAt;
using orv::editor::editing::WordSpan;
using orv::editor::window::DocumentBox;
using orv::testsupport::asParagraphs;
using orv::testsupport::boxFont;

namespace {

const QStringList kLines = {
    QString(),
    QStringLiteral("abc def"),
    QStringLiteral("  indented line"),
    QStringLiteral("日本語のテキストです"),
    QStringLiteral("foo.bar(baz) = 1;"),
    QStringLiteral("ｶﾀｶﾅ　全角の空白　あり"),
    QStringLiteral("tab\tstop\there"),
    QStringLiteral("𠀋𡈽 two surrogate pairs"),
    QStringLiteral("e\u0301 combining mark"),
    QStringLiteral("end with blanks   "),
    QStringLiteral("--- ... !!!"),
    QStringLiteral("#1q:問題;"),
};

const QStringList kTyped = {
    QStringLiteral("a"),  QStringLiteral("Z"),  QStringLiteral(" "),  QStringLiteral("."),
    QStringLiteral("日"), QStringLiteral("本"), QStringLiteral("𠀋"), QStringLiteral("\t"),
    QStringLiteral("-"),  QStringLiteral("　"),
};

const QStringList kPasted = {
    QStringLiteral("p\r\nq"),         QStringLiteral("one"),  QStringLiteral("\r\n"),
    QStringLiteral("行1\r\n行2\r\n"), QStringLiteral("x\ny"),
};

// Short, so that the harness can let it pass after each double click.
constexpr int kDoubleClickInterval = 2;

struct Pair {
    DocumentBox box;
    QPlainTextEdit stock;
};

class Run {
public:
    // `longLines`: some lines are long enough that the box keeps them in chunks and lays them
    // out in pieces.
    Run(Pair& pair, quint32 seed, bool longLines = false)
        : m_pair(pair), m_random(seed), m_seed(seed), m_longLines(longLines) {
        m_told = QObject::connect(&m_pair.stock, &QPlainTextEdit::cursorPositionChanged,
                                  [this] { m_stockToldMove = true; });
    }
    ~Run() { QObject::disconnect(m_told); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    void start() {
        QString text;
        const int lines = 3 + int(m_random.bounded(40));
        for (int i = 0; i < lines; ++i) {
            if (i > 0)
                text += m_random.bounded(8) == 0 ? QStringLiteral("\n") : QStringLiteral("\r\n");
            text += kLines[int(m_random.bounded(kLines.size()))];
            if (m_longLines && m_random.bounded(3) == 0)
                text += QStringLiteral("日本語のテキストです").repeated(1700);
        }
        m_pair.box.setText(text);
        m_pair.stock.setPlainText(asParagraphs(text));
        m_pair.stock.moveCursor(QTextCursor::Start);
        m_log << QStringLiteral("text %1 lines").arg(lines);
    }

    // One random operation on both boxes; tells whether both still agree.
    bool step() {
        const QString op = apply();
        m_log << op;
        letTimePass();
        const bool same = check();
        if (qEnvironmentVariableIsSet("KARDO_DIFFERENTIAL_TRACE")) {
            const auto& s = m_pair.box.session();
            qInfo("%s | box %lld/%lld top %d | stock %d/%d top %d | %s", qPrintable(op),
                  qlonglong(s.boxPosition(s.position())), qlonglong(s.boxPosition(s.anchor())),
                  m_pair.box.verticalScrollBar()->value(), m_pair.stock.textCursor().position(),
                  m_pair.stock.textCursor().anchor(), m_pair.stock.verticalScrollBar()->value(),
                  qPrintable(QString(m_pair.stock.toPlainText()).replace(u'\n', u'|').left(80)));
        }
        return same;
    }

    QString failure() const {
        return QStringLiteral("seed %1:\n  %2\n%3")
            .arg(m_seed)
            .arg(m_log.join(QStringLiteral("\n  ")), m_mismatch);
    }

private:
    // A user's gestures are apart in time: the events that they posted (a repaint, a scroll
    // bar's new range) are delivered, and a double click is no longer the first two clicks of a
    // triple click when the next gesture comes. Without this the triple-click timers of both
    // boxes would stay active for the whole run, which takes less time than one double-click
    // interval, and any later press near the same place would count as the third click.
    void letTimePass() { QCoreApplication::processEvents(); }

    // Before a press: the double click before it is as long ago as a user's next gesture.
    void letDoubleClickTimeOut() {
        if (!m_sinceDoubleClick.isValid())
            return;
        const qint64 left = kDoubleClickInterval + 1 - m_sinceDoubleClick.elapsed();
        if (left > 0)
            QTest::qSleep(int(left));
        // The triple-click timers of both boxes, due now, end here.
        QCoreApplication::processEvents();
        m_sinceDoubleClick.invalidate();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, const QString& text = {}) {
        if (text.isEmpty()) {
            QTest::keyClick(&m_pair.box, k, m);
            QTest::keyClick(&m_pair.stock, k, m);
        } else {
            QKeyEvent press(QEvent::KeyPress, k, m, text);
            QKeyEvent release(QEvent::KeyRelease, k, m, text);
            for (QWidget* w :
                 {static_cast<QWidget*>(&m_pair.box), static_cast<QWidget*>(&m_pair.stock)}) {
                QApplication::sendEvent(w, &press);
                QApplication::sendEvent(w, &release);
            }
        }
    }

    // Departure: the stock box's Enter on an empty line first resets the line's format, an
    // undo step of its own that changes nothing but the caret; the box has no formats. The
    // stock box is given the line break that its Enter inserts, without that step.
    void stockEnter() {
        QTextCursor cursor = m_pair.stock.textCursor();
        cursor.insertBlock();
        m_pair.stock.setTextCursor(cursor);
        m_pair.stock.ensureCursorVisible();
    }

    // Departure: a Shift+click inside the word of a double click (or the line of a triple click)
    // brings that selection back whole, and the stock box brings back with it the x that Up and
    // Down keep from the time of the click, also when typing has since moved the selection along
    // its line; Up then goes to a column that is not above the caret. The box's Up and Down start
    // from where the caret is shown. The stock box is given its caret's own x.
    // Every other press gives the stock box the x of its caret, or, when it ignores the press,
    // leaves its cursor as it was; so a click that changed the cursor to one whose x is not its
    // caret's brought a kept selection back.
    void forgetStaleStockX(const QTextCursor& before) {
        const QTextCursor cursor = m_pair.stock.textCursor();
        if (cursor.verticalMovementX() == before.verticalMovementX() &&
            cursor.position() == before.position() && cursor.anchor() == before.anchor())
            return;
        QTextCursor fresh(m_pair.stock.document());
        fresh.setPosition(cursor.anchor());
        fresh.setPosition(cursor.position(), QTextCursor::KeepAnchor);
        if (cursor.verticalMovementX() != fresh.verticalMovementX())
            m_pair.stock.setTextCursor(fresh);
    }

    // Departure: PageUp and PageDown keep the caret's place on the screen from one page move to
    // the next, and forget it when the caret moves otherwise. The stock box learns of a move
    // through its text control's signal, which Ctrl+Backspace does not give (it moves the caret
    // to the word's start before it removes the word, and the removal then leaves the caret
    // where it is): after PageDown, Ctrl+Backspace and PageUp it pages from where the caret was
    // before. The box pages from where the caret is. The stock box's control is made to give
    // the signal that it left out.
    void tellStockItsCaretMoved() {
        QObject* control = nullptr;
        for (QObject* child : m_pair.stock.children()) {
            if (child->inherits("QWidgetTextControl"))
                control = child;
        }
        QVERIFY(control);
        QVERIFY(QMetaObject::invokeMethod(control, "cursorPositionChanged"));
    }

    // Departure: a word ends where the kind of character changes (日本語|の|テキスト), where
    // the stock box's word runs on to the next blank or ASCII separator (tst_boundaries holds
    // the rule). Where the two rules give a word move another stop, the stock box is given the
    // box's stop (a removal made as its key makes it); a double click or a Shift+click on a
    // word that the two rules cut differently is left out. Everywhere else both boxes get the
    // same keys and clicks.
    int boxWordStop(bool next) const {
        const auto& s = m_pair.box.session();
        return int(s.boxPosition(s.target(
            next ? EditSession::Move::NextWord : EditSession::Move::PreviousWord, s.position())));
    }
    int stockWordStop(bool next) const {
        QTextCursor cursor = m_pair.stock.textCursor();
        cursor.movePosition(next ? QTextCursor::NextWord : QTextCursor::PreviousWord);
        return cursor.position();
    }
    bool sameWordAt(QPoint point) const {
        QTextCursor stock = m_pair.stock.cursorForPosition(point);
        stock.select(QTextCursor::WordUnderCursor);
        const auto& buffer = m_pair.box.buffer();
        const qsizetype position = m_pair.box.positionAt(point);
        const qsizetype line = buffer.lineOf(position);
        const qsizetype start = buffer.lineStart(line);
        const WordSpan word = wordAt(buffer.line(line), position - start);
        const auto& s = m_pair.box.session();
        return s.boxPosition(start + word.start) == stock.selectionStart() &&
               s.boxPosition(start + word.end) == stock.selectionEnd();
    }

    QPoint randomPoint() {
        const QSize size = m_pair.box.viewport()->size();
        return QPoint(int(m_random.bounded(size.width())), int(m_random.bounded(size.height())));
    }

    bool inSelection(QPoint point) {
        // A press inside the selection starts a drag and drop, which the sequence leaves out.
        const QTextCursor cursor = m_pair.stock.cursorForPosition(point);
        const QTextCursor selection = m_pair.stock.textCursor();
        const bool stock = selection.hasSelection() &&
                           cursor.position() >= selection.selectionStart() &&
                           cursor.position() <= selection.selectionEnd();
        const qsizetype p = m_pair.box.positionAt(point);
        const bool box = m_pair.box.hasSelection() && p >= m_pair.box.session().selectionStart() &&
                         p <= m_pair.box.session().selectionEnd();
        return stock || box;
    }

    QString apply() {
        const auto shift = [this] {
            return m_random.bounded(3) == 0 ? Qt::ShiftModifier : Qt::NoModifier;
        };
        const auto name = [](const char* what, Qt::KeyboardModifiers m) {
            QString s = QString::fromLatin1(what);
            if (m & Qt::ShiftModifier)
                s.prepend(QStringLiteral("Shift+"));
            if (m & Qt::ControlModifier)
                s.prepend(QStringLiteral("Ctrl+"));
            return s;
        };
        const quint32 operation = m_random.bounded(32);
        if (operation >= 24) // the mouse
            letDoubleClickTimeOut();
        switch (operation) {
        case 0:
        case 1: {
            const Qt::KeyboardModifiers m = shift();
            key(Qt::Key_Left, m);
            return name("Left", m);
        }
        case 2:
        case 3: {
            const Qt::KeyboardModifiers m = shift();
            key(Qt::Key_Right, m);
            return name("Right", m);
        }
        case 4: {
            const Qt::KeyboardModifiers m = shift();
            key(Qt::Key_Up, m);
            return name("Up", m);
        }
        case 5: {
            const Qt::KeyboardModifiers m = shift();
            key(Qt::Key_Down, m);
            return name("Down", m);
        }
        case 6: {
            const Qt::KeyboardModifiers m = shift() | Qt::ControlModifier;
            const bool next = m_random.bounded(2);
            const int target = boxWordStop(next);
            if (target != stockWordStop(next)) {
                QTest::keyClick(&m_pair.box, next ? Qt::Key_Right : Qt::Key_Left, m);
                QTextCursor cursor = m_pair.stock.textCursor();
                cursor.setPosition(target, m & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                 : QTextCursor::MoveAnchor);
                m_pair.stock.setTextCursor(cursor);
                m_pair.stock.ensureCursorVisible();
                return name("Left/Right word (at a change of kind)", m);
            }
            key(next ? Qt::Key_Right : Qt::Key_Left, m);
            return name("Left/Right word", m);
        }
        case 7: {
            const Qt::KeyboardModifiers m = shift();
            const bool home = m_random.bounded(2);
            key(home ? Qt::Key_Home : Qt::Key_End, m);
            return name(home ? "Home" : "End", m);
        }
        case 8: {
            const Qt::KeyboardModifiers m = shift() | Qt::ControlModifier;
            const bool home = m_random.bounded(2);
            key(home ? Qt::Key_Home : Qt::Key_End, m);
            return name(home ? "Home" : "End", m);
        }
        case 9: {
            const Qt::KeyboardModifiers m = shift();
            const bool up = m_random.bounded(2);
            key(up ? Qt::Key_PageUp : Qt::Key_PageDown, m);
            return name(up ? "PageUp" : "PageDown", m);
        }
        case 10:
        case 11:
        case 12:
        case 13: {
            const QString text = kTyped[int(m_random.bounded(kTyped.size()))];
            key(Qt::Key_A, Qt::NoModifier, text);
            return QStringLiteral("type \"%1\"").arg(text);
        }
        case 14:
            key(Qt::Key_Backspace);
            return QStringLiteral("Backspace");
        case 15:
            key(Qt::Key_Delete);
            return QStringLiteral("Delete");
        case 16: {
            const bool back = m_random.bounded(2);
            const int stockPosition = m_pair.stock.textCursor().position();
            const int target = boxWordStop(!back);
            if (!m_pair.stock.textCursor().hasSelection() && target != stockWordStop(!back)) {
                // As the stock box's key removes the word, to the box's stop.
                QTest::keyClick(&m_pair.box, back ? Qt::Key_Backspace : Qt::Key_Delete,
                                Qt::ControlModifier);
                QTextCursor cursor = m_pair.stock.textCursor();
                cursor.setPosition(target, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
                m_pair.stock.setTextCursor(cursor);
                m_pair.stock.ensureCursorVisible();
                return back ? QStringLiteral("Ctrl+Backspace (at a change of kind)")
                            : QStringLiteral("Ctrl+Delete (at a change of kind)");
            }
            m_stockToldMove = false;
            key(back ? Qt::Key_Backspace : Qt::Key_Delete, Qt::ControlModifier);
            if (m_pair.stock.textCursor().position() != stockPosition && !m_stockToldMove)
                tellStockItsCaretMoved();
            return back ? QStringLiteral("Ctrl+Backspace") : QStringLiteral("Ctrl+Delete");
        }
        case 17:
            QTest::keyClick(&m_pair.box, Qt::Key_Return);
            stockEnter();
            return QStringLiteral("Enter");
        case 18: {
            // Departure: Shift+Enter makes a line end in the box, a line separator in the
            // stock box.
            QTest::keyClick(&m_pair.box, Qt::Key_Return, Qt::ShiftModifier);
            stockEnter();
            return QStringLiteral("Shift+Enter");
        }
        case 19:
        case 20:
            key(Qt::Key_Z, Qt::ControlModifier);
            return QStringLiteral("Ctrl+Z");
        case 21: {
            const bool y = m_random.bounded(2);
            key(y ? Qt::Key_Y : Qt::Key_Z,
                y ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            return y ? QStringLiteral("Ctrl+Y") : QStringLiteral("Ctrl+Shift+Z");
        }
        case 22: {
            const int which = int(m_random.bounded(4));
            if (which == 0) {
                key(Qt::Key_A, Qt::ControlModifier);
                return QStringLiteral("Ctrl+A");
            }
            if (which == 1) {
                key(Qt::Key_C, Qt::ControlModifier);
                return QStringLiteral("Ctrl+C");
            }
            if (which == 2) {
                // Both cut: the box's copy is the one left on the clipboard, which is the same.
                QTest::keyClick(&m_pair.stock, Qt::Key_X, Qt::ControlModifier);
                QTest::keyClick(&m_pair.box, Qt::Key_X, Qt::ControlModifier);
                return QStringLiteral("Ctrl+X");
            }
            if (m_pair.stock.textCursor().selectionStart() == 0)
                return QStringLiteral("(paste at the start skipped)");
            key(Qt::Key_V, Qt::ControlModifier);
            return QStringLiteral("Ctrl+V");
        }
        case 23: {
            // Departure: the stock box's paste at the very start of the text also copies the
            // first line's format, and the undo of that puts the caret after the first line;
            // the box puts it where the paste was. The sequence leaves that paste out.
            if (m_pair.stock.textCursor().selectionStart() == 0)
                return QStringLiteral("(paste at the start skipped)");
            const QString text = kPasted[int(m_random.bounded(kPasted.size()))];
            QGuiApplication::clipboard()->setText(text);
            key(Qt::Key_V, Qt::ControlModifier);
            return QStringLiteral("paste \"%1\"")
                .arg(QString(text).replace(u'\r', u'R').replace(u'\n', u'N'));
        }
        case 24:
        case 25: {
            const QPoint p = randomPoint();
            if (inSelection(p))
                return QStringLiteral("(click skipped)");
            QTest::mouseClick(m_pair.box.viewport(), Qt::LeftButton, {}, p);
            QTest::mouseClick(m_pair.stock.viewport(), Qt::LeftButton, {}, p);
            return QStringLiteral("click %1,%2").arg(p.x()).arg(p.y());
        }
        case 26: {
            const QPoint p = randomPoint();
            if (!sameWordAt(p))
                return QStringLiteral("(Shift+click on a word cut by its kinds skipped)");
            const QTextCursor before = m_pair.stock.textCursor();
            QTest::mouseClick(m_pair.box.viewport(), Qt::LeftButton, Qt::ShiftModifier, p);
            QTest::mouseClick(m_pair.stock.viewport(), Qt::LeftButton, Qt::ShiftModifier, p);
            forgetStaleStockX(before);
            return QStringLiteral("Shift+click %1,%2").arg(p.x()).arg(p.y());
        }
        case 27:
        case 28: {
            const QPoint p = randomPoint();
            if (inSelection(p))
                return QStringLiteral("(double click skipped)");
            const bool triple = m_random.bounded(2);
            // As the window system delivers a double click: press, release, press and double
            // click, release (a lone double-click event would skip the first press's move of
            // the caret). The word is compared after the second press, as each may scroll.
            for (QWidget* w : {m_pair.box.viewport(), m_pair.stock.viewport()}) {
                QTest::mouseClick(w, Qt::LeftButton, {}, p);
                QTest::mousePress(w, Qt::LeftButton, {}, p);
            }
            if (!triple && !sameWordAt(p)) {
                for (QWidget* w : {m_pair.box.viewport(), m_pair.stock.viewport()})
                    QTest::mouseRelease(w, Qt::LeftButton, {}, p);
                return QStringLiteral("two clicks %1,%2 (their double click on a word cut by its "
                                      "kinds left out)")
                    .arg(p.x())
                    .arg(p.y());
            }
            for (QWidget* w : {m_pair.box.viewport(), m_pair.stock.viewport()}) {
                QTest::mouseDClick(w, Qt::LeftButton, {}, p);
                QTest::mouseRelease(w, Qt::LeftButton, {}, p);
                if (triple)
                    QTest::mouseClick(w, Qt::LeftButton, {}, p);
            }
            m_sinceDoubleClick.start();
            return QStringLiteral("%1 click %2,%3")
                .arg(triple ? QStringLiteral("triple") : QStringLiteral("double"))
                .arg(p.x())
                .arg(p.y());
        }
        default: {
            const QPoint from = randomPoint();
            if (inSelection(from))
                return QStringLiteral("(drag skipped)");
            const QPoint to = randomPoint();
            const QPoint middle = (from + to) / 2;
            for (QWidget* w : {m_pair.box.viewport(), m_pair.stock.viewport()}) {
                QTest::mousePress(w, Qt::LeftButton, {}, from);
                QTest::mouseMove(w, middle);
                QTest::mouseMove(w, to);
                QTest::mouseRelease(w, Qt::LeftButton, {}, to);
            }
            return QStringLiteral("drag %1,%2 to %3,%4")
                .arg(from.x())
                .arg(from.y())
                .arg(to.x())
                .arg(to.y());
        }
        }
    }

    bool check() {
        const QString ours = asParagraphs(m_pair.box.text());
        const QString theirs = m_pair.stock.toPlainText();
        const QTextCursor cursor = m_pair.stock.textCursor();
        const auto& s = m_pair.box.session();
        const qsizetype position = s.boxPosition(s.position());
        const qsizetype anchor = s.boxPosition(s.anchor());
        const int top = m_pair.box.verticalScrollBar()->value();
        const int stockTop = m_pair.stock.verticalScrollBar()->value();
        if (ours == theirs && position == cursor.position() && anchor == cursor.anchor() &&
            top == stockTop)
            return true;
        m_mismatch = QStringLiteral("box:   caret %1 anchor %2 top %3 text \"%4\"\n"
                                    "stock: caret %5 anchor %6 top %7 text \"%8\"")
                         .arg(position)
                         .arg(anchor)
                         .arg(top)
                         .arg(QString(ours).replace(u'\n', u'|'))
                         .arg(cursor.position())
                         .arg(cursor.anchor())
                         .arg(stockTop)
                         .arg(QString(theirs).replace(u'\n', u'|'));
        return false;
    }

    Pair& m_pair;
    QRandomGenerator m_random;
    quint32 m_seed;
    bool m_longLines;
    QStringList m_log;
    QString m_mismatch;
    QElapsedTimer m_sinceDoubleClick;
    QMetaObject::Connection m_told;
    bool m_stockToldMove = false;
};

} // namespace

class TestDifferential : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void sameAsTheStockBox_data();
    void sameAsTheStockBox();

private:
    std::unique_ptr<Pair> m_pair;
};

void TestDifferential::initTestCase() {
    QGuiApplication::styleHints()->setMouseDoubleClickInterval(kDoubleClickInterval);
    // Both boxes in a style whose scroll bars paint without the thread pool, which every step's
    // repaint would otherwise wake many times over.
    QApplication::setStyle(QStringLiteral("Windows"));
}

void TestDifferential::init() {
    m_pair = std::make_unique<Pair>();
    for (QAbstractScrollArea* w : {static_cast<QAbstractScrollArea*>(&m_pair->box),
                                   static_cast<QAbstractScrollArea*>(&m_pair->stock)}) {
        w->setFont(boxFont());
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        w->resize(700, 300);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }
    m_pair->stock.setLineWrapMode(QPlainTextEdit::NoWrap);
    QCOMPARE(m_pair->box.viewport()->size(), m_pair->stock.viewport()->size());
}

void TestDifferential::sameAsTheStockBox_data() {
    QTest::addColumn<quint32>("first");
    QTest::addColumn<int>("runs");
    QTest::addColumn<int>("steps");
    QTest::addColumn<bool>("longLines");
    if (qEnvironmentVariableIsSet("KARDO_DIFFERENTIAL_RUNS") ||
        qEnvironmentVariableIsSet("KARDO_DIFFERENTIAL_SEED") ||
        qEnvironmentVariableIsSet("KARDO_DIFFERENTIAL_STEPS")) {
        // KARDO_DIFFERENTIAL_SEED=random draws the first seed.
        const QByteArray seed = qgetenv("KARDO_DIFFERENTIAL_SEED");
        const quint32 first = seed == "random" ? QRandomGenerator::global()->generate() % 100000
                              : seed.isEmpty() ? 1
                                               : seed.toUInt();
        const int runs = qEnvironmentVariableIsSet("KARDO_DIFFERENTIAL_RUNS")
                             ? qEnvironmentVariableIntValue("KARDO_DIFFERENTIAL_RUNS")
                             : 50;
        const int steps = qEnvironmentVariableIsSet("KARDO_DIFFERENTIAL_STEPS")
                              ? qEnvironmentVariableIntValue("KARDO_DIFFERENTIAL_STEPS")
                              : 120;
        QTest::newRow("from the environment") << first << runs << steps << false;
        return;
    }
    // The same sequences on every run, so that a failure is the box's and not the draw's. The
    // sequences of a row follow one another on the same two boxes, as the texts of one session
    // do in the window's box: whatever one leaves behind (a kept word or line, the x of Up and
    // Down, the place of the page keys) meets the next one's new text.
    QTest::newRow("short sequences") << 1u << 120 << 120 << false;
    QTest::newRow("long sequences") << 20001u << 12 << 400 << false;
    QTest::newRow("long lines") << 30001u << 3 << 100 << true;
}

void TestDifferential::sameAsTheStockBox() {
    QFETCH(quint32, first);
    QFETCH(int, runs);
    QFETCH(int, steps);
    QFETCH(bool, longLines);
    qInfo("first seed %u, %d sequences of %d steps", first, runs, steps);
    for (int r = 0; r < runs; ++r) {
        Run run(*m_pair, first + quint32(r), longLines);
        run.start();
        for (int i = 0; i < steps; ++i) {
            if (!run.step())
                QFAIL(qPrintable(run.failure()));
        }
    }
}

QTEST_MAIN(TestDifferential)
#include "tst_differential.moc"
