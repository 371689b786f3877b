/*
 * Drives the player's window through its widgets and checks it from the outside: geometry, fonts,
 * menu and tab order first, then whole test runs from the click on a quiz file to the bytes of the
 * report. Each test writes its quiz files into a fresh temporary folder, builds a PlayerFixture on
 * it, and acts by clicks and keys. The fixture records message boxes in boxes and requests to end
 * in ends, so a test can go on after either and look at both. The order matters within a run:
 * files have to exist before they are clicked, a file is clicked before Command2 starts the
 * questions, and Command4 answers only after that.
 */
#include "tests/player/window/playerfixture.h"

#include "common/codec/cp932.h"
#include "common/platform/geometry.h"
#include "player/window/elements.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString kFont = QStringLiteral("ＭＳ Ｐゴシック");

// The elements visible before Command2 is clicked. This list and kAnswering are compared after
// sorting, so their order has no meaning; Line1 is the one element in both.
const QStringList kChoosing = {"Label1", "Drive1",   "Dir1",     "File1", "Label2", "Text2",
                               "Text3",  "Command2", "Command3", "Line1", "Line2",  "Line3"};
const QStringList kAnswering = {"Label3", "Label4", "Text4", "Text5", "Command4", "Line1"};
// The names that shownElements looks for. It holds the 17 different names of the two lists above
// plus Text6 and Text7, so a hidden field that became visible would turn up as an extra name. An
// element added to the window has to be added here to be noticed.
const QStringList kAll = {"Label1", "Drive1", "Dir1",     "File1", "Line1",    "Line2",  "Label2",
                          "Text2",  "Text3",  "Command2", "Line3", "Command3", "Label3", "Label4",
                          "Text4",  "Text5",  "Command4", "Text6", "Text7"};

// Asks each widget for its real visibility, which also needs its parents to be shown. A name that
// is not found is left out, so a missing element fails the comparison instead of crashing it.
QStringList shownElements(const PlayerFixture& f) {
    QStringList shown;
    for (const QString& name : kAll) {
        auto* w = f.find<QWidget>(qPrintable(name));
        if (w && w->isVisible()) {
            shown << name;
        }
    }
    return shown;
}

// The list is taken by value because sort works in place and the callers pass constants.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

} // namespace

class Form1Test : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString folder() const { return m_dir->path(); }
    QString file(const QString& name) const { return folder() + QLatin1Char('/') + name; }

private slots:
    void init() {
        // Assigning the new directory destroys the one of the previous test together with its
        // files, so no cleanup slot is needed. The fixture is local to each test and is already
        // gone by then.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        writeBytes(file(QStringLiteral("capitals.orv")), kWorkedExample);
    }

    void windowItself() {
        PlayerFixture f(folder());
        QWidget* w = f.window.get();
        QCOMPARE(w->objectName(), QStringLiteral("Form1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("ORVELLO Ver1.10"));
        QCOMPARE(w->minimumSize(), w->maximumSize()); // fixed border
        QVERIFY(!(w->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(w->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        QWidget* client = f.window->centralWidget();
        // The size belongs to the client area, without menu bar and frame. At 96 dots an inch a
        // pixel is 15 twips, so 4695 by 4995 twips make 313 by 333 pixels; converting here keeps
        // the test right at other resolutions.
        QCOMPARE(client->width(), orv::platform::twipsToPixelsX(client, 4695));
        QCOMPARE(client->height(), orv::platform::twipsToPixelsY(client, 4995));
        QVERIFY(!w->windowIcon().isNull());
        // With no sizes available, value(0) gives an invalid QSize and a plain mismatch, where
        // indexing would read past the end.
        QCOMPARE(w->windowIcon().availableSizes().value(0), QSize(32, 32));
    }

    // The rows come from the same table the window has, so a new entry there gets its test without
    // a change here. This checks that the widgets follow the table, not that the numbers in the
    // table are right.
    void elements_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<bool>("sizeFollowsText");
        QTest::addColumn<QString>("text");

        // The shown elements from the window's table; lines and the hidden fields have tests of
        // their own.
        for (const orv::platform::Element& row : orv::player::window::kElements) {
            using Kind = orv::platform::ElementKind;
            // The view makes the comparisons below go by content; comparing the char pointers
            // would go by address.
            const QByteArrayView name(row.name);
            if (row.kind == Kind::Line || name == "Text6" || name == "Text7")
                continue;
            // The QRect only carries four numbers in twips and is not a pixel rectangle. A null
            // caption becomes a null QString, which elements() takes to mean that there is no text
            // to check, while an empty caption stays non-null and is compared.
            QTest::newRow(row.name)
                << QString::fromUtf8(row.name) << QRect(row.left, row.top, row.width, row.height)
                << (row.kind == Kind::Label) << QString::fromUtf8(row.caption);
        }
    }

    void elements() {
        QFETCH(QString, name);
        QFETCH(QRect, twips);
        QFETCH(bool, sizeFollowsText);
        QFETCH(QString, text);

        PlayerFixture f(folder());
        auto* w = f.find<QWidget>(qPrintable(name));
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), f.window->centralWidget());
        // Each coordinate is converted on its own, so a position is rounded apart from the width
        // that goes with it.
        QCOMPARE(w->pos(), QPoint(orv::platform::twipsToPixelsX(w, twips.left()),
                                  orv::platform::twipsToPixelsY(w, twips.top())));
        // A label is as large as its text needs in the current font, so the table's width and
        // height are not compared for it.
        if (sizeFollowsText) {
            QCOMPARE(w->size(), w->sizeHint());
        } else {
            QCOMPARE(w->size(), QSize(orv::platform::twipsToPixelsX(w, twips.width()),
                                      orv::platform::twipsToPixelsY(w, twips.height())));
        }
        if (!text.isNull()) {
            // Reading by property name lets one line serve labels, buttons and line edits, which
            // share no base class with a text() method.
            QCOMPARE(w->property("text").toString(), text);
        }
    }

    void fontsColoursAndSettings() {
        PlayerFixture f(folder());
        auto* text2 = f.find<QLineEdit>("Text2");
        QCOMPARE(text2->font().family(), kFont);
        // The sizes are read as floating point because some are fractional: pointSize() would lose
        // the quarter of 14.25 and 11.25.
        QCOMPARE(text2->font().pointSizeF(), 18.0);
        QCOMPARE(text2->font().weight(), QFont::Bold);
        QVERIFY(text2->font().italic());
        QVERIFY(text2->isReadOnly());
        // The mask drops the vertical flags, which a line edit's alignment also contains and which
        // would make a direct comparison with AlignHCenter fail.
        QCOMPARE(text2->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(text2->palette().color(QPalette::Text), QColor(255, 0, 0));
        QCOMPARE(text2->palette().color(QPalette::Base), orv::platform::systemColor(4));

        auto* text3 = f.find<QLineEdit>("Text3");
        QCOMPARE(text3->font().family(), kFont);
        QCOMPARE(text3->font().pointSizeF(), 14.25);
        QCOMPARE(text3->font().weight(), QFont::Bold);
        QVERIFY(text3->font().italic());
        QVERIFY(!text3->isReadOnly());
        QCOMPARE(text3->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QCOMPARE(text3->palette().color(QPalette::Text), QColor(0, 0, 255));
        QCOMPARE(text3->palette().color(QPalette::Base), orv::platform::systemColor(0));

        auto* label3 = f.find<QLabel>("Label3");
        QCOMPARE(label3->font().family(), kFont);
        QCOMPARE(label3->font().pointSizeF(), 24.0);
        QCOMPARE(label3->font().weight(), QFont::Normal);
        QCOMPARE(label3->palette().color(QPalette::WindowText), QColor(128, 0, 0));
        QCOMPARE(f.find<QLabel>("Label4")->font().pointSizeF(), 24.0);

        auto* text4 = f.find<QPlainTextEdit>("Text4");
        QCOMPARE(text4->font().family(), kFont);
        QCOMPARE(text4->font().pointSizeF(), 11.25);
        QVERIFY(text4->isReadOnly());
        QCOMPARE(text4->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(text4->palette().color(QPalette::Base), orv::platform::systemColor(0));

        auto* text5 = f.find<QLineEdit>("Text5");
        QCOMPARE(text5->font().pointSizeF(), 11.25);
        QVERIFY(!text5->isReadOnly());

        // The elements without a caption tell a screen reader what they are.
        for (const char* name : {"Drive1", "Dir1", "File1", "Text2", "Text3", "Text4", "Text5"}) {
            auto* w = f.find<QWidget>(name);
            // The element's name is the failure message, since the line number alone would not
            // tell which turn of the loop failed.
            QVERIFY2(!w->accessibleName().isEmpty(), name);
            QVERIFY2(!w->accessibleDescription().isEmpty(), name);
        }
    }

    void menu() {
        PlayerFixture f(folder());
        QMenuBar* bar = f.window->menuBar();
        const QList<QAction*> top = bar->actions();
        // A failed QCOMPARE returns from the test, so the indexes below are reached only with both
        // menus there. The two size checks further down do the same for the items.
        QCOMPARE(top.size(), 2);
        QCOMPARE(top[0]->text(), QStringLiteral("編集(&E)"));
        QCOMPARE(top[1]->text(), QStringLiteral("ヘルプ(&H)"));

        const QList<QAction*> edit = top[0]->menu()->actions();
        QCOMPARE(edit.size(), 3);
        QCOMPARE(edit[0]->objectName(), QStringLiteral("kardo"));
        QCOMPARE(edit[0]->text(), QStringLiteral("カルドリン実行(&T)"));
        QCOMPARE(edit[0]->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(edit[1]->objectName(), QStringLiteral("hi"));
        // A separator is an action like the others, which is why it counts among the three and has
        // a name of its own.
        QVERIFY(edit[1]->isSeparator());
        QCOMPARE(edit[2]->objectName(), QStringLiteral("end"));
        QCOMPARE(edit[2]->text(), QStringLiteral("orvelloの終了(&E)"));
        QCOMPARE(edit[2]->shortcut(), QKeySequence(Qt::Key_F12));

        const QList<QAction*> help = top[1]->menu()->actions();
        QCOMPARE(help.size(), 1);
        QCOMPARE(help[0]->objectName(), QStringLiteral("ver"));
        QCOMPARE(help[0]->text(), QStringLiteral("バージョン情報(&V)"));
    }

    void focusStartsOnStartAndFollowsTheTabOrder() {
        PlayerFixture f(folder());
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("Command2"));

        QStringList visited;
        for (int i = 0; i < 8; ++i) {
            // The key goes to whichever widget has the focus now, so the walk follows the window's
            // own order. There are seven stops: the seventh Tab is back on Command2, and the
            // eighth shows that the circle starts again.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, (QStringList{"Command3", "Dir1", "File1", "Drive1", "Text2", "Text3",
                                       "Command2", "Command3"}));
    }

    // The answering layout is up before Start test runs: the author's message shows over it.
    void startSwitchesTheLayoutForGood() {
        PlayerFixture f(folder());
        QCOMPARE(sorted(shownElements(f)), sorted(kChoosing));
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command2");

        QCOMPARE(sorted(shownElements(f)), sorted(kAnswering));
        QCOMPARE(f.boxes.size(), 1);
        // The flag was recorded while the box was up. Looking at the widgets now would only show
        // the final layout, not which of the two came first.
        QVERIFY(f.boxes[0].answeringShown);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("Text5"));
        // isHidden is about the widget itself, whereas a false isVisible could also come from a
        // hidden parent.
        QVERIFY(f.find<QWidget>("Text6")->isHidden());
        QVERIFY(f.find<QWidget>("Text7")->isHidden());

        // Tab now moves among the answering elements only.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Text4"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command4"));
    }

    void workedExampleByClicks() {
        const QString report = file(QStringLiteral("capitals.orv.txt"));
        // If the old file were written over without being cut to length, bytes of it beyond the
        // end of the new report would remain and fail the comparison at the end.
        writeBytes(report, QByteArray(300, 'x')); // an older report is replaced
        PlayerFixture f(folder());

        f.clickFile(QStringLiteral("capitals.orv"));
        QCOMPARE(f.find<QLineEdit>("Text2")->text(), QStringLiteral("World capitals"));
        QCOMPARE(f.find<QLineEdit>("Text3")->text(), QStringLiteral("Geography club"));
        QCOMPARE(f.find<orv::player::window::HiddenField>("Text6")->text(),
                 QString::fromLatin1(kWorkedExample));
        // Text7 holds the heading of the report from the moment of loading, without a line break
        // at its end; the result lines come after it.
        QCOMPARE(f.find<orv::player::window::HiddenField>("Text7")->text(),
                 QStringLiteral("問題ファイルcapitals.orvの成績\r\n"
                                "タイトル：World capitals　作者名：Geography club"));

        f.click("Command2");
        // The author's message is the only box so far, so the questions begin without a second
        // one.
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes[0].text, QStringLiteral("Type each answer in English.\r\nGood luck!"));
        QCOMPARE(f.boxes[0].title, QStringLiteral("Before you start"));
        QCOMPARE(f.boxes[0].style, 0);
        QCOMPARE(f.find<QPlainTextEdit>("Text4")->toPlainText(),
                 QStringLiteral("What is the capital of France?"));
        QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("1"));

        f.answer(QStringLiteral("Paris"));
        // The answer box has to be empty again, or the next answer would be typed behind the last
        // one.
        QCOMPARE(f.find<QLineEdit>("Text5")->text(), QString());
        QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("2"));
        QCOMPARE(f.find<QPlainTextEdit>("Text4")->toPlainText(),
                 QStringLiteral("What is the capital of Japan?"));

        f.answer(QStringLiteral("tokyo"));
        QCOMPARE(f.boxes.size(), 2);
        QCOMPARE(f.boxes[1].text, QStringLiteral("テストは以上で終了です。成績表を生成します。"));
        QCOMPARE(f.boxes[1].title, QStringLiteral("テスト終了"));
        QCOMPARE(f.boxes[1].style, 0);
        // The number stays at 2 under the closing box: after the last question it does not run on
        // to 3.
        QCOMPARE(f.boxes[1].numberShown, QStringLiteral("2"));
        QCOMPARE(f.ends, 1);

        // The comparison covers every byte, encoding and line ends included; in hex a difference
        // in either can be read off the failure message.
        QCOMPARE(readBytes(report).toHex(), kWorkedExampleReport.toHex());
    }

    // From question 10 on the number is wider; "問目" moves aside rather than under it.
    void longNumbersKeepTheirLabelClear() {
        QString quiz = QStringLiteral("#title:T\r\n#teacher:A\r\n");
        for (int n = 1; n <= 100; ++n) {
            // arg replaces each %1 in the string, so n = 10 gives "#10q:Q10;#10a:a;".
            quiz += QStringLiteral("#%1q:Q%1;#%1a:a;\r\n").arg(n);
        }
        writeBytes(file(QStringLiteral("long.orv")), orv::codec::encode(quiz));
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("long.orv"));
        f.click("Command2");
        auto* number = f.find<QLabel>("Label3");
        auto* ordinal = f.find<QLabel>("Label4");
        // This is the place of Label4 while the number has one digit, 48 pixels at 96 dots an
        // inch. It is the leftmost position allowed below.
        const int ordinalLeft = orv::platform::twipsToPixelsX(ordinal, 720);
        QCOMPARE(ordinal->x(), ordinalLeft);
        // The 99 answers take the number from 1 to 100, across both changes in width, at 10 and at
        // 100. Question 100 is left open, so the run does not reach its end.
        for (int n = 1; n < 100; ++n) {
            f.answer(QStringLiteral("a"));
            QCOMPARE(number->text(), QString::number(n + 1));
            // The label has to grow with its text, or the overlap check below would measure an old
            // width while the digits were cut off.
            QCOMPARE(number->size(), number->sizeHint());
            QVERIFY(!number->geometry().intersects(ordinal->geometry()));
            QVERIFY(ordinal->x() >= ordinalLeft);
        }
        QCOMPARE(f.find<QPlainTextEdit>("Text4")->toPlainText(), QStringLiteral("Q100"));
    }

    void formatErrorBoxes_data() {
        QTest::addColumn<QByteArray>("quiz"); // empty: nothing is loaded
        QTest::addColumn<int>("answers");     // -1: only loaded, 0: started
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");

        // Every format error is the test run's table; here one for each element that reaches
        // one: a click on the file, Start and Answer.
        QTest::newRow("no title") << QByteArray("#teacher:A\r\n") << -1
                                  << QStringLiteral("タイトルがありません。(#title error)")
                                  << QStringLiteral("ヘッダ部読みこみエラー");
        QTest::newRow("start without a quiz")
            << QByteArray() << 0 << QStringLiteral("問題データがありません。(#nq error)")
            << QStringLiteral("メイン部読みこみエラー");
        // The question has no answer line. That does not stop the load or Start; the error comes
        // only when Command4 asks for the answer to compare with.
        QTest::newRow("no answer") << QByteArray("#title:T\r\n#teacher:A\r\n#1q:Q;") << 1
                                   << QStringLiteral("解答データがありません。(#na error)")
                                   << QStringLiteral("メイン部読みこみエラー");
    }

    void formatErrorBoxes() {
        QFETCH(QByteArray, quiz);
        QFETCH(int, answers);
        QFETCH(QString, text);
        QFETCH(QString, title);

        // An empty quiz means that no file is written and none is clicked, so Start meets a window
        // with nothing loaded.
        if (!quiz.isEmpty()) {
            writeBytes(file(QStringLiteral("bad.orv")), quiz);
        }
        PlayerFixture f(folder());
        if (!quiz.isEmpty()) {
            f.clickFile(QStringLiteral("bad.orv"));
        }
        // With -1 the test stops after the load, 0 adds the click on Start, and 1 adds Start and
        // one click on Answer with the box left empty.
        if (answers >= 0) {
            f.click("Command2");
        }
        for (int i = 0; i < answers; ++i) {
            f.click("Command4");
        }
        // Exactly one box is expected: neither a second error nor the closing message may follow
        // it.
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes[0].text, text);
        QCOMPARE(f.boxes[0].title, title);
        QCOMPARE(f.boxes[0].style, 0);
        QCOMPARE(f.ends, 1);
        // An error ends the run without a report, not even a partial one.
        QVERIFY(!QFile::exists(file(QStringLiteral("bad.orv.txt"))));
    }

    // Menu shortcuts reach their items with the focus in the answer box, mid-test.
    void shortcutsFromTheAnswerBox() {
        const QString marker = file(QStringLiteral("started"));
        const QString editor = file(QStringLiteral("kardo"));
        writeBytes(editor, "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        // A newly written file is not executable, so the owner's bit is added to the permissions
        // it already has.
        QVERIFY(QFile::setPermissions(editor, QFile::permissions(editor) | QFile::ExeOwner));

        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command2");
        f.type(QStringLiteral("Par"));
        auto* answerBox = f.find<QWidget>("Text5");
        QCOMPARE(QApplication::focusWidget(), answerBox);

        QTest::keyClick(answerBox, Qt::Key_F5);
        // The script runs as a process of its own and may finish later than the key press returns,
        // so the marker is polled for until a timeout.
        QTRY_VERIFY(QFile::exists(marker));
        QCOMPARE(f.ends, 0);
        QCOMPARE(f.boxes.size(), 1); // only the author's message
        // The file list still has the quiz selected, so the report would keep its name.
        QCOMPARE(f.find<orv::panel::FileList>("File1")->fileName(), QStringLiteral("capitals.orv"));

        QTest::keyClick(answerBox, Qt::Key_F12);
        // F12 ends the run with "Par" still unanswered in the box, so no report may be written for
        // it.
        QCOMPARE(f.ends, 1);
        QVERIFY(!QFile::exists(file(QStringLiteral("capitals.orv.txt"))));
    }

    void editorThatCannotStartIsReported() {
        PlayerFixture f(folder());
        // The folder holds only the quiz from init and no kardo, so the start has to fail.
        QTest::keyClick(f.find<QWidget>("Command2"), Qt::Key_F5);
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes[0].style, 48);
        QVERIFY2(f.boxes[0].text.contains(QDir::toNativeSeparators(file(QStringLiteral("kardo")))),
                 qPrintable(f.boxes[0].text));
        // Neither beside the quizzes nor beside the player's own executable: both are named.
        const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/kardo");
        QVERIFY2(f.boxes[0].text.contains(QDir::toNativeSeparators(installed)),
                 qPrintable(f.boxes[0].text));
        QCOMPARE(f.ends, 0);
        // The player goes on.
        f.clickFile(QStringLiteral("capitals.orv"));
        QCOMPARE(f.find<QLineEdit>("Text2")->text(), QStringLiteral("World capitals"));
    }

    // No button is the default: Enter in the answer box answers nothing.
    void enterInTheAnswerBoxDoesNothing() {
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command2");
        f.type(QStringLiteral("Paris"));
        // Return is the key of the main block and Enter that of the keypad. Qt tells them apart,
        // so both are sent.
        QTest::keyClick(f.find<QWidget>("Text5"), Qt::Key_Return);
        QTest::keyClick(f.find<QWidget>("Text5"), Qt::Key_Enter);
        QTest::keyClick(f.find<QWidget>("Text5"), Qt::Key_Escape);
        // An unchanged number and the typed text still in place show together that the answer was
        // neither taken nor cleared.
        QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("1"));
        QCOMPARE(f.find<QLineEdit>("Text5")->text(), QStringLiteral("Paris"));
        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.ends, 0);
    }

    // A change of folder after loading leaves no selection: the report is ".txt" there.
    void folderChangedAfterLoading() {
        const QString moved = file(QStringLiteral("moved"));
        QVERIFY(QDir().mkdir(moved));
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        // The file list follows the folder by itself, which the next line checks, and so loses its
        // selection.
        QVERIFY(f.find<orv::panel::DirList>("Dir1")->setPath(moved).ok());
        QCOMPARE(f.find<orv::panel::FileList>("File1")->path(), moved);

        f.click("Command2");
        f.answer(QStringLiteral("Paris"));
        f.answer(QStringLiteral("Tokyo"));
        QCOMPARE(f.ends, 1);
        // The two parts of the report come from different moments. The heading was made at loading
        // and still names capitals.orv; the file name is formed at the end from the list's folder
        // and selection, and with nothing selected "/" and ".txt" are all that is left.
        QCOMPARE(
            readBytes(moved + QStringLiteral("/.txt")),
            orv::codec::encode(QStringLiteral("問題ファイルcapitals.orvの成績\r\n"
                                              "タイトル：World capitals　作者名：Geography club\r\n"
                                              "No.1:正解\r\nNo.2:正解\r\n以上\r\n")));
        QVERIFY(!QFile::exists(file(QStringLiteral("capitals.orv.txt"))));
    }

    // The second load replaces everything the first set; the hidden fields keep the text exactly.
    void secondLoadReplacesTheFirst() {
        // The text mixes line ends on purpose of the check below: a lone LF, a CR before a CR LF,
        // and a last line with no end. In cp932 the second byte of 表 is 5C, the backslash, so a
        // character must not be taken apart into bytes.
        const QByteArray second =
            orv::codec::encode(QStringLiteral("#title:第二\r\n#teacher:田中\t先生\r\n"
                                              "lone\nLF\r\r\n#1q:表\r\n示;"));
        writeBytes(file(QStringLiteral("second.orv")), second);
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        // Text3 can be edited, so it may hold something other than the loaded author when the next
        // quiz arrives.
        f.find<QLineEdit>("Text3")->setText(QStringLiteral("typed over"));
        f.clickFile(QStringLiteral("second.orv"));

        QCOMPARE(f.find<QLineEdit>("Text2")->text(), QStringLiteral("第二"));
        QCOMPARE(f.find<QLineEdit>("Text3")->text(), QStringLiteral("田中\t先生"));
        // A lone LF stays as it is, "\r\r\n" becomes two line ends, and the last line gains one.
        // So a CR ends a line with or without an LF behind it, while an LF alone does not.
        QCOMPARE(f.find<orv::player::window::HiddenField>("Text6")->text(),
                 QStringLiteral("#title:第二\r\n#teacher:田中\t先生\r\nlone\nLF\r\n\r\n"
                                "#1q:表\r\n示;\r\n"));
        QCOMPARE(
            f.find<orv::player::window::HiddenField>("Text7")->text(),
            QStringLiteral("問題ファイルsecond.orvの成績\r\nタイトル：第二　作者名：田中\t先生"));
        QCOMPARE(f.find<QLabel>("Label3")->text(), QStringLiteral("1"));
        QVERIFY(f.boxes.isEmpty());
    }

    // A quiz that cannot be read is reported; the fields keep the previous quiz.
    void unreadableQuizKeepsThePrevious() {
        // The file has to exist before the window is built, so that it is in the list and can be
        // clicked after its removal.
        writeBytes(file(QStringLiteral("locked.orv")), "#title:L\r\n#teacher:L\r\n");
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        QVERIFY(QFile::remove(file(QStringLiteral("locked.orv")))); // gone since it was listed
        f.clickFile(QStringLiteral("locked.orv"));

        QCOMPARE(f.boxes.size(), 1);
        QCOMPARE(f.boxes[0].style, 48);
        QVERIFY(
            f.boxes[0].text.contains(QDir::toNativeSeparators(file(QStringLiteral("locked.orv")))));
        QCOMPARE(f.ends, 0);
        QCOMPARE(f.find<QLineEdit>("Text2")->text(), QStringLiteral("World capitals"));
        QCOMPARE(f.find<orv::player::window::HiddenField>("Text6")->text(),
                 QString::fromLatin1(kWorkedExample));
    }

    // A report that cannot be written keeps the results in the box for copying.
    void unwritableReportKeepsTheResults() {
        // A directory of the report's name makes the write fail for any user, where missing
        // permissions would not stop an administrator.
        QVERIFY(QDir().mkdir(file(QStringLiteral("capitals.orv.txt"))));
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command2");
        f.answer(QStringLiteral("Paris"));
        f.answer(QStringLiteral("Tokyo"));

        // The author's message and the closing message come first, so the failure is the third
        // box, at index 2.
        QCOMPARE(f.boxes.size(), 3);
        QCOMPARE(f.boxes[2].style, 48);
        QVERIFY(f.boxes[2].text.contains(
            QDir::toNativeSeparators(file(QStringLiteral("capitals.orv.txt")))));
        // This is the report as it would have been written, except that the line break after 以上 is
        // missing.
        QCOMPARE(f.boxes[2].details,
                 QStringLiteral("問題ファイルcapitals.orvの成績\r\n"
                                "タイトル：World capitals　作者名：Geography club\r\n"
                                "No.1:正解\r\nNo.2:正解\r\n以上"));
        QCOMPARE(f.ends, 1);
    }

    void quitButtonEnds() {
        PlayerFixture f(folder());
        f.clickFile(QStringLiteral("capitals.orv"));
        f.click("Command3");
        // Ending with a quiz loaded but not started asks nothing and shows no closing message.
        QCOMPARE(f.ends, 1);
        QVERIFY(f.boxes.isEmpty());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Runs once for all tests and before the first window, because the fixtures build their
    // windows inside the test functions.
    orv::platform::setupApplication(app);
    Form1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_playerwindow.moc"
