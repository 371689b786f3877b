/*
 * Checks message boxes both through a hook that receives each call in place of a box and through
 * real modal boxes. A real box holds its caller inside MsgBox until it is closed, so these tests
 * queue a zero timer before the call. The timer fires in the box's own event loop, reads the
 * widgets into local variables and closes the box; the comparisons follow once MsgBox has
 * returned. The size tests share one helper for this, which hands back its readings as plain
 * values.
 */
#include "common/platform/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <vector>

using namespace orv::platform;

class TestMessageBox : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after each data row, even a failed one. The hooks hold references to local
    // variables of the test that set them, and a hook left in place would keep the next test's
    // real box from opening.
    void cleanup() { setMessageBoxHook({}); }
    void hookSeesEveryBoxInOrder();
    void emptyHookRestoresTheBox_data();
    void emptyHookRestoresTheBox();
    void detailsAreSelectableText();
    void failureReportNamesWhatPathAndReason_data();
    void failureReportNamesWhatPathAndReason();
    void boxIsAsWideAsTitleAndSentences_data();
    void boxIsAsWideAsTitleAndSentences();
    void lineTooWideBreaksAfterItsSentences();
    void tooTallTextScrollsOnScreen_data();
    void tooTallTextScrollsOnScreen();
};

namespace {

// Holds copies of what was read while the box was open, since its widgets can't be asked once
// MsgBox has returned. Sizes are in pixels.
struct Measured {
    QSize box;
    QRect onScreen; // the box's frame on the screen
    QRect okButton; // the OK button on the screen
    QRect available;
    int labelWidth = 0;
    int labelHeight = 0;
    int lineSpacing = 0;
    // The widest line of the text handed to MsgBox, not of the text shown, which may have had line
    // breaks added.
    int longestLine = 0;
    int titleWidth = 0; // the title in a bold title bar font
    // True when the text view is visible and the label is not, so the one has taken the other's
    // place.
    bool scrolls = false;
    int scrollRange = 0;
    QString shown;
};

// Opens a real box and measures its widgets with their real fonts while it is open.
Measured measure(QWidget* parent, const QString& text, const QString& title) {
    Measured m;
    // Queued before MsgBox is called, because nothing after that call runs until the box closes.
    // The lambda fills m by reference while measure waits below.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QTRY_VERIFY(box->isVisible());
        // The box sizes itself again on the layout requests that follow its showing.
        QCoreApplication::sendPostedEvents(box, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        m.box = box->size();
        m.onScreen = box->frameGeometry();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        // A button's own position is relative to its parent, so it is turned into screen
        // coordinates to be compared with the available area.
        m.okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
        m.available = box->screen()->availableGeometry();
        m.labelWidth = label->width();
        m.labelHeight = label->height();
        const QFontMetrics fm(label->font());
        m.lineSpacing = fm.lineSpacing();
        // The caller's text is measured unwrapped, so a test can tell whether a line would have
        // been too wide for the box.
        for (const QString& line : text.split(QLatin1Char('\n')))
            m.longestLine = qMax(m.longestLine, fm.horizontalAdvance(line));
        // The title bar is drawn by the window manager, not by the box's widgets, so a bold title
        // bar font from Qt gives an estimate of the title's width.
        QFont bold = QApplication::font("QMdiSubWindowTitleBar");
        bold.setBold(true);
        m.titleWidth = QFontMetrics(bold).horizontalAdvance(title);
        m.shown = label->text();
        // The label's text was read first and stays when there is no such view. Otherwise the
        // view's text replaces it, so shown is what the user can read in either case.
        if (auto* view = box->findChild<QPlainTextEdit*>(QStringLiteral("orvMessageText"))) {
            m.scrolls = view->isVisible() && !label->isVisible();
            m.scrollRange = view->verticalScrollBar()->maximum();
            m.shown = view->toPlainText();
        }
        // Closing comes last, as all the readings need the open box. It also lets the MsgBox call
        // below return.
        QTest::keyClick(box, Qt::Key_Escape);
    });
    MsgBox(parent, text, title, BoxPlain);
    return m;
}

} // namespace

void TestMessageBox::boxIsAsWideAsTitleAndSentences_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("the author's message: a short text under its title")
        << QStringLiteral("がんばって。") << QStringLiteral("作者よりメッセージ");
    QTest::newRow("the editor's font size box")
        << QStringLiteral("フォントサイズ「abc」は数ではありません。"
                          "ポイント数を数字で入力してください（例: 11.25）。")
        << QStringLiteral("カルドリン");
    QTest::newRow("the editor's font size limit box")
        << QStringLiteral("フォントサイズ「0」は使えません。"
                          "0 より大きく 2,048 以下のポイント数を入力してください。")
        << QStringLiteral("カルドリン");
    QTest::newRow("a failure report on three lines")
        << QStringLiteral("ファイルを開けませんでした。\n\n場所：/home/学習者/問題集/"
                          "都道府県庁所在地.orv\n理由：アクセスが許可されていません。")
        << QStringLiteral("エラー");
    // The text is three characters long, so the width needed here comes from the title alone.
    QTest::newRow("a long title") << QStringLiteral("はい。")
                                  << QStringLiteral("とても長い題名のメッセージがここにあります");
}

// Each line of the text is shown unbroken and the title has room beside the window manager's
// buttons; nothing leaves the screen.
void TestMessageBox::boxIsAsWideAsTitleAndSentences() {
    QFETCH(QString, text);
    QFETCH(QString, title);
    QWidget window;
    window.show();
    const Measured m = measure(&window, text, title);
    // Equal texts mean that no line break was added to make the lines fit.
    QCOMPARE(m.shown, text);
    QVERIFY(!m.scrolls);
    QVERIFY2(m.labelWidth >= m.longestLine,
             qPrintable(QString("label %1 px, line %2 px").arg(m.labelWidth).arg(m.longestLine)));
    // No line wraps: the label is as tall as its lines.
    const int lines = int(text.count(QLatin1Char('\n'))) + 1;
    // Blank lines count too. The failure report has three line ends, so four lines, and its label
    // must stay below five line spacings; one wrapped line would reach five.
    QVERIFY2(m.labelHeight < (lines + 1) * m.lineSpacing,
             qPrintable(QString("label %1 px high for %2 lines").arg(m.labelHeight).arg(lines)));
    // The 100 px are the room left for the title bar's buttons.
    QVERIFY2(m.box.width() >= m.titleWidth + 100,
             qPrintable(QString("box %1 px, title %2 px").arg(m.box.width()).arg(m.titleWidth)));
    QVERIFY(m.available.contains(m.okButton));
}

// A line wider than the screen allows is broken after its sentences, each of which fits, rather
// than wherever the width runs out.
void TestMessageBox::lineTooWideBreaksAfterItsSentences() {
    const QStringList sentences = {
        QStringLiteral("この問題ファイルは読みこめません。"),
        QStringLiteral("ファイルが壊れているか、問題ファイルではないか、別の文字コードで"
                       "保存されています。"),
        QStringLiteral("カルドリンで開いて確かめてから、もう一度選んでください。"),
    };
    // Joined with nothing between, the three sentences make a single line, so line breaks found
    // later were put in by the box.
    const QString text = sentences.join(QString());
    QWidget window;
    window.show();
    const Measured m = measure(&window, text, QStringLiteral("エラー"));
    // The widest a box's text may be: nine tenths of a screen up to 1024 px wide, otherwise 1000
    // px. A screen of 800 px gives 720, one of 1920 px gives 1000.
    const int limit = m.available.width() <= 1024 ? m.available.width() * 9 / 10 : 1000;
    // With a very small font the line would fit and the checks below would prove nothing, so the
    // test fails here instead.
    QVERIFY2(m.longestLine > limit, "the test's line must be wider than a box may be");
    QCOMPARE(m.shown, sentences.join(QLatin1Char('\n')));
    // Three sentences on three lines stay below four line spacings; a fourth line would mean that
    // one of them had wrapped again.
    QVERIFY2(m.labelHeight < 4 * m.lineSpacing,
             qPrintable(QString("label %1 px high for 3 lines").arg(m.labelHeight)));
    QVERIFY(m.box.width() <= m.available.width());
}

// The rows are too tall in two ways: by the number of lines, and by one line of a repeated
// character that has no sentence end to break after and must wrap.
void TestMessageBox::tooTallTextScrollsOnScreen_data() {
    QTest::addColumn<QString>("text");
    QStringList lines;
    for (int i = 1; i <= 60000; ++i)
        lines << QStringLiteral("%1 行目のメッセージ").arg(i);
    QTest::newRow("60,000 lines") << lines.join(QLatin1Char('\n'));
    QTest::newRow("one line of 20,000 characters") << QString(20000, QChar(0x3042));
}

// A text too tall (or, wrapped, too long) for the screen scrolls inside a box that fits the
// screen, with its OK button on the screen.
void TestMessageBox::tooTallTextScrollsOnScreen() {
    QFETCH(QString, text);
    QWidget window;
    window.show();
    const Measured m = measure(&window, text, QStringLiteral("作者よりメッセージ"));
    // The scrolling view gets the text as it was given, with nothing cut off and no line break
    // added, even in the single long line.
    QCOMPARE(m.shown, text);
    QVERIFY(m.scrolls);
    // A scroll bar whose maximum is 0 has nothing to scroll, so a visible view alone would not be
    // enough.
    QVERIFY(m.scrollRange > 0);
    QVERIFY2(m.box.height() <= m.available.height() && m.box.width() <= m.available.width(),
             qPrintable(QString("box %1x%2, screen %3x%4")
                            .arg(m.box.width())
                            .arg(m.box.height())
                            .arg(m.available.width())
                            .arg(m.available.height())));
    QVERIFY2(m.available.contains(m.okButton),
             qPrintable(QString("OK at %1,%2").arg(m.okButton.x()).arg(m.okButton.y())));
}

void TestMessageBox::hookSeesEveryBoxInOrder() {
    // The calls are copied into the vector, so they can be compared after MsgBox has returned.
    std::vector<MessageBoxCall> calls;
    setMessageBoxHook([&](const MessageBoxCall& c) { calls.push_back(c); });
    QWidget window;
    MsgBox(&window, QStringLiteral("doc形式は、書けますが読みこめません。"),
           QStringLiteral("注意!"), BoxWarning);
    MsgBox(nullptr, QStringLiteral("二つ目"), QStringLiteral("題"), BoxPlain,
           QStringLiteral("詳しく"));
    QCOMPARE(calls.size(), size_t(2));
    QCOMPARE(calls[0].parent, &window);
    QCOMPARE(calls[0].text, QStringLiteral("doc形式は、書けますが読みこめません。"));
    QCOMPARE(calls[0].title, QStringLiteral("注意!"));
    // Styles are compared as plain numbers here, which pins BoxWarning to 48 and, below, BoxPlain
    // to 0.
    QCOMPARE(calls[0].style, 48);
    // Details left out of the call reach the hook as an empty string.
    QCOMPARE(calls[0].details, QString());
    QCOMPARE(calls[1].parent, nullptr);
    QCOMPARE(calls[1].style, 0);
    QCOMPARE(calls[1].details, QStringLiteral("詳しく"));
    // With a hook set no box opens, so both calls came back without a user or a timer to close
    // one.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageBox::emptyHookRestoresTheBox_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("icon");
    QTest::newRow("style 0: no icon") << 0 << int(QMessageBox::NoIcon);
    QTest::newRow("style 48: warning") << 48 << int(QMessageBox::Warning);
}

// With the hook removed a real modal box opens; it shows the text, the title, the icon of the
// style and one OK button, and MsgBox returns once that is pressed.
void TestMessageBox::emptyHookRestoresTheBox() {
    QFETCH(int, style);
    QFETCH(int, icon);
    // A hook is set first so that the empty one has something to remove; otherwise the test would
    // pass even if clearing did nothing.
    setMessageBoxHook([](const MessageBoxCall&) {});
    setMessageBoxHook({});
    QWidget window;
    window.show();

    bool seen = false;
    QString text, title;
    // The value -1 is no icon's number, while NoIcon is 0, so a value that was never read can't
    // pass for the row without an icon.
    int shownIcon = -1;
    qsizetype buttons = -1;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        seen = true;
        text = box->text();
        title = box->windowTitle();
        shownIcon = box->icon();
        buttons = box->buttons().size();
        // The press ends the modal loop, and MsgBox below returns.
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    MsgBox(&window, QStringLiteral("本文"), QStringLiteral("題名"), style);
    // Shows that the timer's body found a box; the values compared next come from there.
    QVERIFY(seen);
    QCOMPARE(text, QStringLiteral("本文"));
    QCOMPARE(title, QStringLiteral("題名"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(buttons, qsizetype(1));
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMessageBox::detailsAreSelectableText() {
    QString details;
    bool selectable = false;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        details = box->detailedText();
        // The details field is a child of the box whether or not the user has unfolded it, so it
        // is found without a click on the details button.
        if (auto* edit = box->findChild<QTextEdit*>())
            selectable = edit->textInteractionFlags() & Qt::TextSelectableByMouse;
        box->button(QMessageBox::Ok)->click();
    });
    MsgBox(nullptr, QStringLiteral("成績ファイルを書き込めません。"), QStringLiteral("エラー"), 48,
           QStringLiteral("1問目 ○\r\n2問目 ×\r\n"));
    // The box shows the lines; its text field holds them with LF ends.
    QCOMPARE(details, QStringLiteral("1問目 ○\n2問目 ×\n"));
    QVERIFY(selectable);
}

// An empty path or reason takes its whole line away, label included, while the blank line after
// the first sentence stays. Without a path, the reason follows that blank line directly.
void TestMessageBox::failureReportNamesWhatPathAndReason_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path and reason")
        << "/home/学習者/quiz.orv"
        << "Permission denied"
        << "ファイルを開けません。\n\n場所：" + QDir::toNativeSeparators("/home/学習者/quiz.orv") +
               "\n理由：Permission denied";
    QTest::newRow("no path") << ""
                             << "数値ではありません。"
                             << "ファイルを開けません。\n\n理由：数値ではありません。";
    QTest::newRow("no reason") << "/a"
                               << ""
                               << "ファイルを開けません。\n\n場所：" +
                                      QDir::toNativeSeparators("/a");
}

void TestMessageBox::failureReportNamesWhatPathAndReason() {
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    std::vector<MessageBoxCall> calls;
    setMessageBoxHook([&](const MessageBoxCall& c) { calls.push_back(c); });
    QWidget window;
    // The report goes through the same hook as MsgBox. The path and reason become part of the
    // text, while the last argument is passed on apart as details.
    reportFailure(&window,
                  orv::core::Failure{QStringLiteral("ファイルを開けません。"), path, reason},
                  QStringLiteral("detail"));
    QCOMPARE(calls.size(), size_t(1));
    QCOMPARE(calls[0].text, expected);
    QCOMPARE(calls[0].title, QStringLiteral("エラー"));
    QCOMPARE(calls[0].style, int(BoxWarning));
    QCOMPARE(calls[0].parent, &window);
    QCOMPARE(calls[0].details, QStringLiteral("detail"));
}

QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
