/*
 * Drives the editor window as a user would, through clicks, keys and menu items, and checks the
 * document text, the caption, the message boxes and the bytes on disk. A test usually writes its
 * files first, then calls openWindow(), since the window starts in the current folder, which
 * init() has set to a fresh temporary one. Hooks catch the message boxes and the end of the
 * program in m_boxes and m_ends, which init() resets for each row. Elements are looked up by
 * object name, so renaming one in the window breaks the tests that use it.
 */
#include "common/codec/cp932.h"
#include "common/codec/cp932_table.h"
#include "common/panel/folderpanel.h"
#include "common/platform/geometry.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "editor/document/encodingnotice.h"
#include "editor/version.h"
#include "editor/window/documentbox.h"
#include "editor/window/elements.h"
#include "editor/window/form1.h"
#include "tests/editor/window/stockbox.h"
#include "tests/support/paintcounter.h"
#include "tests/support/testfiles.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>

#include <unistd.h>

using orv::editor::window::DocumentBox;
using orv::editor::window::Form1;
using orv::testsupport::pdfText;
using orv::testsupport::readBytes;
using orv::testsupport::writeBytes;

namespace {

// The caption of a document that has no file yet; Clear all and New on an unnamed document also
// end here.
const QString kStart = QStringLiteral("カルドリン - 文書1.txt");

// The caption after a file was opened or saved: the name exactly as it stood in the file name box,
// with a folder part if it had one.
QString caption(const QString& name) {
    return QStringLiteral("カルドリン - ") + name;
}

} // namespace

class TestForm1 : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startState();
    void menus_data();
    void menus();
    void layoutInTwips();
    void resizingMovesNothing();
    void tabOrder();

    void shortcuts_data();
    void shortcuts();
    void altZFocusesFileName();
    void longValuesRest_data();
    void longValuesRest();

    void openAndSaveThroughThePanel();
    void horizontalRangeAfterOpen_data();
    void horizontalRangeAfterOpen();
    void nameWithAFolderPart();
    void rootOfTheTree();
    void failedOpenKeepsDocumentAndCaption_data();
    void failedOpenKeepsDocumentAndCaption();
    void failedSaveKeepsCaptionAndFile_data();
    void failedSaveKeepsCaptionAndFile();
    void roundTripKeepsTheBytes();
    void saveChangesOnlyTheEditedLine_data();
    void saveChangesOnlyTheEditedLine();
    void utf8FileIsOpenedAndNamed_data();
    void utf8FileIsOpenedAndNamed();
    void captionShowsTitleMarkAsText();

    void replacingIsUndoable_data();
    void replacingIsUndoable();
    void fontName();
    void fontSize_data();
    void fontSize();
    void fontSizeRefused_data();
    void fontSizeRefused();
    void search_data();
    void search();

    void printTwiceThenQuit();
    void printThenCloseBox();
    void printWithoutPrinter();

private:
    // Type and name must both match, which matters because a name can occur twice: "ファイル" is a
    // QAction as well as a QMenu. A missing element ends the run with its name, where a null
    // pointer would only crash.
    template <typename T> T* child(const char* name) const {
        T* found = m_window->findChild<T*>(QString::fromUtf8(name));
        if (!found)
            qFatal("no element %s", name);
        return found;
    }
    QAction* action(const char* name) const { return child<QAction>(name); }
    DocumentBox* box() const { return child<DocumentBox>("T"); }
    QLineEdit* edit(const char* name) const { return child<QLineEdit>(name); }
    // Creates the window in the current folder, shown and active.
    void openWindow();
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // Puts the focus into the element and waits for it.
    void focus(QWidget* widget);

    // Declared before m_window, so that it outlives the window when the members are destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Form1> m_window;
    QList<orv::platform::MessageBoxCall> m_boxes;
    // How often the editor asked to end the program. The hook only counts, so the test process and
    // the window live on and can be examined.
    int m_ends = 0;
    QString m_startFolder;
};

void TestForm1::initTestCase() {
    orv::platform::setupApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The tests depend on the hook taking the place of a real box, as nobody is there to close
    // one.
    orv::platform::setMessageBoxHook(
        [this](const orv::platform::MessageBoxCall& call) { m_boxes << call; });
    orv::platform::setEndProgramHook([this] { ++m_ends; });
    m_startFolder = QDir::currentPath();
}

namespace {

using orv::testsupport::PaintCounter;

} // namespace

// The rows are the object names of the four one-line boxes: file name, font name, font size and
// search text.
void TestForm1::longValuesRest_data() {
    QTest::addColumn<QString>("element");
    for (const char* element : {"fbox", "T2", "T3", "T4"})
        QTest::newRow(element) << QString::fromUtf8(element);
}

void TestForm1::longValuesRest() {
    // Each one-line box rests after a long paste into it: nothing repaints it while the program
    // is left alone (its caret is shown, not blinking), and the value is whole.
    QFETCH(QString, element);
    openWindow();
    // Kept so that it can be put back before the first QCOMPARE: a failing one returns at once and
    // would leave the short flash time to the tests that follow.
    const int flashTime = QApplication::cursorFlashTime();
    // A caret flashing at 200 ms would go through three whole cycles in the 600 ms wait below, so
    // a blinking one could not go unnoticed.
    QApplication::setCursorFlashTime(200);
    QLineEdit* box = edit(element.toUtf8().constData());
    focus(box);
    // Far above 32767 characters, the length at which a QLineEdit cuts its text by default; the
    // last check therefore fails if a box keeps that limit.
    const QString text(200000, QChar(u'長'));
    QApplication::clipboard()->setText(text);
    // Selecting everything first makes the paste replace the text that T2 and T3 start with, so
    // the value can be compared whole.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    // The paints that the paste itself causes are let through before the counter is attached.
    QCoreApplication::processEvents();
    PaintCounter paints(box);
    QTest::qWait(600);
    QApplication::setCursorFlashTime(flashTime);
    QCOMPARE(paints.count, 0);
    QCOMPARE(box->text(), text);
}

// Runs before each data row, so rows share neither files nor recorded boxes. The window is not
// made here, because many tests must first write files or set the locale.
void TestForm1::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir::setCurrent(m_dir->path()));
    m_boxes.clear();
    m_ends = 0;
}

// The window goes before its folder, and the process leaves the folder before it is deleted. The
// locale is reset here rather than in the font size tests, since cleanup() also runs after a
// failed check.
void TestForm1::cleanup() {
    m_window.reset();
    QDir::setCurrent(m_startFolder);
    m_dir.reset();
    QLocale::setDefault(QLocale::system());
}

// Waits until the window is active, not merely visible: focus changes, shortcuts and the Alt key
// depend on it.
void TestForm1::openWindow() {
    m_window = std::make_unique<Form1>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Focus can arrive through the event loop, so the comparison is retried until it holds or times
// out.
void TestForm1::focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), widget);
}

// Pins down what the user meets before doing anything, in an empty folder and with no file named.
void TestForm1::startState() {
    openWindow();
    QCOMPARE(m_window->windowTitle(), kStart);
    QCOMPARE(box()->text(), QString());
    QCOMPARE(box()->font().family(), QStringLiteral("ＭＳ ゴシック"));
    QCOMPARE(box()->font().pointSizeF(), 11.25);
    QCOMPARE(box()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(box()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(QApplication::focusWidget(), box());
    QCOMPARE(edit("fbox")->text(), QString());
    // T2 and T3 do not mirror the document's font: it starts as ＭＳ ゴシック at 11.25 points while they
    // offer ＭＳ Ｐゴシック and 11. They take effect only when their OK buttons are pressed.
    QCOMPARE(edit("T2")->text(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(edit("T3")->text(), QStringLiteral("11"));
    QCOMPARE(edit("T4")->text(), QString());
    QCOMPARE(child<QLabel>("z")->text(), QString());
    QCOMPARE(child<QLabel>("Label2")->text(), QStringLiteral("文字目"));
    // The &Z makes Alt+Z the key for the file name box, which altZFocusesFileName() presses.
    QCOMPARE(child<QLabel>("ファイル名")->text(), QStringLiteral("ファイル名(&Z)："));
    QCOMPARE(child<QGroupBox>("Frame1")->title(), QStringLiteral("フォントサイズ"));
    QCOMPARE(child<QGroupBox>("検索")->title(), QStringLiteral("検索"));
    QCOMPARE(child<QGroupBox>("フォント")->title(), QStringLiteral("フォント名"));
    // Command5 and Command6 both read OK, one for the font name and one for the size, so only the
    // object name tells them apart.
    const QList<std::pair<const char*, QString>> buttons = {
        {"Command2", "開く"}, {"Command3", "保存"}, {"Command4", "新規"}, {"Command1", "印刷"},
        {"Command6", "OK"},   {"Command7", "検索"}, {"Command5", "OK"}};
    for (const auto& [name, text] : buttons)
        QCOMPARE(child<QPushButton>(name)->text(), text);
    QCOMPARE(child<orv::panel::DirList>("Dir1")->path(), QDir::currentPath());
    QCOMPARE(child<orv::panel::FileList>("File1")->pattern(), QString());
    QCOMPARE(m_window->pos(), QPoint(0, 0));
    QVERIFY(!m_window->windowIcon().isNull());
    for (const char* name : {"Drive1", "Dir1", "File1", "T", "fbox", "T2", "T3", "T4"})
        QVERIFY2(!child<QWidget>(name)->accessibleName().isEmpty(), name);
}

// An empty menu column stands for an item of the menu bar itself, and an empty text for a
// separator. The rows carry object names, not captions.
void TestForm1::menus_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("shortcut");
    auto row = [](const char* name, const char* menu, const char* text, QKeySequence key) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(menu)
                            << QString::fromUtf8(text) << key;
    };
    row("ファイル", "", "ファイル(&F)", {});
    row("open", "ファイル", "ファイルを開く(&O)", Qt::Key_F2);
    // Delete, like the function keys, is a shortcut without a modifier, although text boxes use
    // that key for editing; shortcuts() checks who gets it.
    row("新規", "ファイル", "新規作成(&N)", Qt::Key_Delete);
    row("haifun", "ファイル", "", {});
    row("save", "ファイル", "ファイルの保存(&S)", Qt::CTRL | Qt::Key_D);
    row("印刷", "ファイル", "印刷(&P)", Qt::CTRL | Qt::Key_F);
    row("haihun", "ファイル", "", {});
    row("end", "ファイル", "カルドリンの終了(&X)", Qt::Key_F4);
    row("hyouji", "", "編集(&D)", {});
    row("cls", "hyouji", "すべて消す", Qt::Key_F5);
    row("help", "", "ヘルプ(&H)", {});
    row("chuui", "help", "注意(&C)", Qt::Key_F1);
    row("use", "help", "使い方(&U)", {});
    row("po", "help", "", {});
    row("sapo", "help", "サポート情報(&J)", {});
    row("you", "help", "", {});
    row("ver", "help", "バージョン情報(&V)", Qt::Key_F3);
}

void TestForm1::menus() {
    QFETCH(QString, name);
    QFETCH(QString, menu);
    QFETCH(QString, text);
    QFETCH(QKeySequence, shortcut);
    openWindow();
    QAction* item = action(name.toUtf8().constData());
    QCOMPARE(item->text(), text);
    QCOMPARE(item->shortcut(), shortcut);
    QCOMPARE(item->isSeparator(), text.isEmpty());
    QVERIFY(item->isEnabled() && item->isVisible());
    // A top-level entry is looked for in the menu bar, any other in the QMenu that carries the
    // object name from the menu column.
    if (menu.isEmpty()) {
        QVERIFY(m_window->menuBar()->actions().contains(item));
    } else {
        QVERIFY(child<QMenu>(menu.toUtf8().constData())->actions().contains(item));
    }
}

// Compares the built window with kElements, the table of places in twips, so a changed row there
// needs no change here; only the size of the client area is written out.
void TestForm1::layoutInTwips() {
    openWindow();
    QWidget* client = m_window->centralWidget();
    // There are 1440 twips to the inch, so at 96 dpi one pixel is 15 of them and the client area
    // is 11880 / 15 = 792 by 8310 / 15 = 554 pixels. Across and down are converted separately, as
    // the two resolutions may differ.
    auto px = [client](int twips) { return orv::platform::twipsToPixelsX(client, twips); };
    auto py = [client](int twips) { return orv::platform::twipsToPixelsY(client, twips); };
    QCOMPARE(client->size(), QSize(px(11880), py(8310)));
    // The client area starts right below the menu bar, so the bar's height is not part of the 8310
    // twips.
    QCOMPARE(client->y(), m_window->menuBar()->height());

    // Every element where the window's table places it, with its caption and what it tells a
    // screen reader.
    for (const orv::platform::Element& row : orv::editor::window::kElements) {
        QWidget* w = child<QWidget>(row.name);
        // The geometry below is relative to the parent, so the same numbers under another parent
        // would be another place on the screen.
        QCOMPARE(w->parentWidget()->objectName(), QString::fromUtf8(row.parent));
        // For a line only the starting point is compared; its width and height are not checked
        // against the table.
        if (row.kind == orv::platform::ElementKind::Line) {
            QCOMPARE(w->pos(), QPoint(px(row.left), py(row.top)));
            continue;
        }
        QCOMPARE(w->geometry(), QRect(px(row.left), py(row.top), px(row.width), py(row.height)));
        const QString caption = QString::fromUtf8(row.caption);
        // A group box keeps its caption as its title, the other elements in their "text" property.
        // Elements whose row has no caption are not checked for one, apart from group boxes, whose
        // title must then be empty.
        if (auto* frame = qobject_cast<QGroupBox*>(w))
            QCOMPARE(frame->title(), caption);
        else if (row.caption)
            QCOMPARE(w->property("text").toString(), caption);
        // fromUtf8() turns a null entry into an empty string, so a row without a name or
        // description demands that the element has none.
        QCOMPARE(w->accessibleName(), QString::fromUtf8(row.accessibleName));
        QCOMPARE(w->accessibleDescription(), QString::fromUtf8(row.accessibleDescription));
    }
}

// The layout is fixed: a larger window shows more empty space and a smaller one cuts elements off.
void TestForm1::resizingMovesNothing() {
    openWindow();
    QList<QRect> before;
    // The list is taken once and includes the inner widgets of the elements; the same index then
    // joins a widget to its rectangle in `before`.
    const auto elements = m_window->centralWidget()->findChildren<QWidget*>();
    for (QWidget* w : elements)
        before << w->geometry();
    for (QSize size : {QSize(1200, 900), QSize(300, 200)}) {
        m_window->resize(size);
        // The window system may apply the new size later, so the geometry is only read once the
        // window reports it.
        QTRY_COMPARE(m_window->size(), size);
        for (int i = 0; i < elements.size(); ++i)
            QCOMPARE(elements[i]->geometry(), before[i]);
    }
}

// Walks Qt's focus chain, which is a ring, from the document box until it comes back to it;
// do-while lets the box itself be the first entry.
void TestForm1::tabOrder() {
    openWindow();
    QStringList order;
    QWidget* w = box();
    do {
        // The chain also runs through widgets that Tab does not stop at and through unnamed inner
        // parts of the elements; these are left out, as is whatever belongs to another window.
        if ((w->focusPolicy() & Qt::TabFocus) && !w->objectName().isEmpty() &&
            w->window() == m_window.get())
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != box());
    const QStringList expected = {"T",        "Drive1",   "Dir1",     "File1",    "fbox",
                                  "Command1", "Command2", "Command3", "Command4", "T2",
                                  "Command5", "T3",       "Command6", "T4",       "Command7"};
    QCOMPARE(order, expected);
}

// What a shortcut must bring about. It is kept apart from the key, so that the switch in
// shortcuts() reads by outcome.
enum class Effect { Caution, Open, Version, Quit, ClearAll, New, Save, Print };
Q_DECLARE_METATYPE(Effect)

void TestForm1::shortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Effect>("effect");
    QTest::addColumn<QString>("focusName");
    // Eight keys, each pressed in seven elements, make 56 rows: a shortcut has to work wherever
    // the focus is, above all in text boxes, which have uses of their own for Delete and Ctrl+D or
    // Ctrl+F.
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Effect effect;
    } keys[] = {
        {"F1", Qt::Key_F1, Qt::NoModifier, Effect::Caution},
        {"F2", Qt::Key_F2, Qt::NoModifier, Effect::Open},
        {"F3", Qt::Key_F3, Qt::NoModifier, Effect::Version},
        {"F4", Qt::Key_F4, Qt::NoModifier, Effect::Quit},
        {"F5", Qt::Key_F5, Qt::NoModifier, Effect::ClearAll},
        {"Del", Qt::Key_Delete, Qt::NoModifier, Effect::New},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, Effect::Save},
        {"Ctrl+F", Qt::Key_F, Qt::ControlModifier, Effect::Print},
    };
    for (const auto& k : keys) {
        for (const char* focus : {"T", "fbox", "T2", "T3", "T4", "File1", "Drive1"})
            QTest::addRow("%s in %s", k.name, focus)
                << k.key << k.modifiers << k.effect << QString::fromUtf8(focus);
    }
}

// Sets up a state in which each of the eight effects leaves a distinct trace, presses one key, and
// checks that trace together with the absence of the others: the number of boxes, the calls to end
// the program and the contents of the one-line boxes.
void TestForm1::shortcuts() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Effect, effect);
    QFETCH(QString, focusName);
    writeBytes(path("in.txt"), "from file");
    openWindow();
    // Printing goes to a file, so the test needs no printer and can read back what was printed.
    m_window->setPrintOutputFile(path("print.pdf"));
    box()->setText(QStringLiteral("typed\r\ntext"));
    edit("fbox")->setText(QStringLiteral("in.txt"));
    edit("T4")->setText(QStringLiteral("needle"));
    QWidget* target = child<QWidget>(focusName.toUtf8().constData());
    focus(target);
    // The cursor goes to the start, because Delete at the end of a text removes nothing: only here
    // would a key that slipped through to the box show as a lost first character.
    if (auto* line = qobject_cast<QLineEdit*>(target))
        line->setCursorPosition(0);
    if (target == box())
        box()->moveCursor(QTextCursor::Start);

    QTest::keyClick(target, Qt::Key(key), modifiers);

    // Only the caution and version items raise a box; for the other keys one box would mean a
    // failure or a second command.
    const int boxes = (effect == Effect::Caution || effect == Effect::Version) ? 1 : 0;
    QCOMPARE(m_boxes.size(), boxes);
    QCOMPARE(m_ends, effect == Effect::Quit ? 1 : 0);
    switch (effect) {
    case Effect::Caution:
        QCOMPARE(m_boxes[0].text, QStringLiteral("doc形式は、書けますが読みこめません。"));
        QCOMPARE(m_boxes[0].title, QStringLiteral("注意!"));
        QCOMPARE(m_boxes[0].style, 48);
        break;
    case Effect::Open:
        QCOMPARE(box()->text(), QStringLiteral("from file\r\n"));
        QCOMPARE(m_window->windowTitle(), caption("in.txt"));
        break;
    case Effect::Version:
        QCOMPARE(m_boxes[0].title, QStringLiteral("バージョン情報"));
        QCOMPARE(m_boxes[0].style, 0);
        QVERIFY(m_boxes[0].text.contains(QStringLiteral("カルドリン")));
        QVERIFY(m_boxes[0].text.contains(QStringLiteral(KARDO_VERSION_TEXT)));
        break;
    case Effect::Quit:
        // The hook stands in for the real end of the program, so the window is still there and
        // must hold its text unchanged.
        QCOMPARE(box()->text(), QStringLiteral("typed\r\ntext"));
        break;
    // Clear all also forgets the file: it empties the file name box, whereas New leaves the name
    // in it.
    case Effect::ClearAll:
        QCOMPARE(box()->text(), QString());
        QCOMPARE(edit("fbox")->text(), QString());
        QCOMPARE(m_window->windowTitle(), kStart);
        break;
    case Effect::New:
        QCOMPARE(box()->text(), QString());
        // No file had been opened here, so the start caption also fits New; replacingIsUndoable()
        // shows that after an open New keeps the file's caption.
        QCOMPARE(m_window->windowTitle(), kStart);
        break;
    case Effect::Save:
        // The document ends without a line end and the file gets one: Save puts a CR LF after the
        // whole text.
        QCOMPARE(readBytes(path("in.txt")), QByteArray("typed\r\ntext\r\n"));
        QCOMPARE(m_window->windowTitle(), caption("in.txt"));
        break;
    case Effect::Print:
        QCOMPARE(box()->text(), QStringLiteral("typed\r\ntext"));
        // The output is written when the window closes, so the file can only be read after that.
        m_window->close();
        QVERIFY(pdfText(path("print.pdf")).contains(QStringLiteral("typed")));
        break;
    }
    // The key reached its menu item only: no text box saw it.
    if (effect != Effect::ClearAll)
        QCOMPARE(edit("fbox")->text(), QStringLiteral("in.txt"));
    QCOMPARE(edit("T2")->text(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(edit("T3")->text(), QStringLiteral("11"));
    QCOMPARE(edit("T4")->text(), QStringLiteral("needle"));
}

// The label's mnemonic must move the focus, and the document box must not take the key as a typed
// z.
void TestForm1::altZFocusesFileName() {
    openWindow();
    focus(box());
    QTest::keyClick(box(), Qt::Key_Z, Qt::AltModifier);
    QTRY_COMPARE(QApplication::focusWidget(), edit("fbox"));
    QCOMPARE(box()->text(), QString());
}

void TestForm1::openAndSaveThroughThePanel() {
    writeBytes(path("a.txt"), QByteArray::fromHex("82a082a2")); // あい
    openWindow();
    auto* files = child<orv::panel::FileList>("File1");
    const QList<QListWidgetItem*> items = files->findItems("a.txt", Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    // Text that differs from the file's, so that a click which opened the file would be noticed.
    box()->setText("kept");
    // The rectangle of an item is in viewport coordinates, so the click has to go to the viewport
    // and not to the list itself.
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(items[0]).center());
    QCOMPARE(edit("fbox")->text(), QStringLiteral("a.txt"));
    // A click only names the file.
    QCOMPARE(box()->text(), QStringLiteral("kept"));
    QCOMPARE(m_window->windowTitle(), kStart);

    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    QCOMPARE(box()->text(), QStringLiteral("あい\r\n"));
    QCOMPARE(m_window->windowTitle(), caption("a.txt"));

    // A name that the list does not show is saved all the same, creating the file.
    edit("fbox")->setText(QStringLiteral("新規.txt"));
    // The caption follows the file last opened or saved, not what is typed in the name box.
    QCOMPARE(m_window->windowTitle(), caption("a.txt"));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    // Two line ends follow the text: the open completed the last line with one, and Save adds its
    // own.
    QCOMPARE(readBytes(path("新規.txt")), QByteArray::fromHex("82a082a20d0a0d0a"));
    QCOMPARE(m_window->windowTitle(), caption("新規.txt"));
    QVERIFY(m_boxes.isEmpty());
}

// Two cases in which the range is hard to know early: wide lines that lie far below the part first
// shown, and one line with 20,000 characters.
void TestForm1::horizontalRangeAfterOpen_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray lines;
    for (int i = 0; i < 3000; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";
    // Five lines of 150, 170, 190, 210 and 230 letters, so the widest line is the very last one.
    for (int i = 0; i < 5; ++i)
        lines += QByteArray(150 + 20 * i, 'w') + "\r\n";
    QTest::newRow("the widest lines on the last page") << lines;
    // 日本 10,000 times: a line that the box keeps and lays out in pieces.
    QTest::newRow("one long line") << QByteArray::fromHex("93fa967b").repeated(10000);
}

// Right after Open, the horizontal scroll bar has the stock box's range for the same text: the
// widest of the lines of the first and the last page, as a text document lays them out, and
// the whole of a long line.
void TestForm1::horizontalRangeAfterOpen() {
    QFETCH(QByteArray, bytes);
    writeBytes(path("wide.txt"), bytes);
    openWindow();
    edit("fbox")->setText(QStringLiteral("wide.txt"));
    QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    QTRY_COMPARE(m_window->windowTitle(), caption("wide.txt"));
    // The reference is a plain Qt box showing the same text. Its font, size, wrapping and scroll
    // bar policies are copied, since each of them affects the range.
    QPlainTextEdit stock;
    stock.setLineWrapMode(QPlainTextEdit::NoWrap);
    stock.setFont(box()->font());
    stock.setHorizontalScrollBarPolicy(box()->horizontalScrollBarPolicy());
    stock.setVerticalScrollBarPolicy(box()->verticalScrollBarPolicy());
    stock.resize(box()->size());
    stock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stock));
    // Ranges can only be compared for equal viewports, so a difference here is reported before it
    // shows up as a wrong range.
    QCOMPARE(stock.viewport()->size(), box()->viewport()->size());
    stock.setPlainText(orv::testsupport::asParagraphs(box()->text()));
    QCoreApplication::processEvents();
    // Rules out an empty success, in which both boxes have nothing to scroll.
    QVERIFY(stock.horizontalScrollBar()->maximum() > 0);
    QTRY_COMPARE(box()->horizontalScrollBar()->maximum(), stock.horizontalScrollBar()->maximum());
}

// A name is taken relative to the panel's folder and may lead into a subfolder. Open and Save both
// accept it, and the caption shows it as typed.
void TestForm1::nameWithAFolderPart() {
    QVERIFY(QDir(m_dir->path()).mkdir("sub"));
    writeBytes(path("sub/c.txt"), "in sub\r\n");
    openWindow();
    edit("fbox")->setText(QStringLiteral("sub/c.txt"));
    action("open")->trigger();
    QCOMPARE(box()->text(), QStringLiteral("in sub\r\n"));
    QCOMPARE(m_window->windowTitle(), caption("sub/c.txt"));

    edit("fbox")->setText(QStringLiteral("sub/d.txt"));
    action("save")->trigger();
    QCOMPARE(readBytes(path("sub/d.txt")), QByteArray("in sub\r\n\r\n"));
    QCOMPARE(m_window->windowTitle(), caption("sub/d.txt"));
}

// The root is the one folder whose path already ends in a separator, so folder and name cannot be
// joined as they are elsewhere.
void TestForm1::rootOfTheTree() {
    writeBytes(path("r.txt"), "at root");
    openWindow();
    auto* dirs = child<orv::panel::DirList>("Dir1");
    QVERIFY(dirs->setPath(QDir::rootPath()).ok());
    QCOMPARE(dirs->path(), QDir::rootPath());
    // From the root, the name carries the rest of the path: one separator joins them.
    const QString name = m_dir->path().mid(1) + QStringLiteral("/r.txt");
    edit("fbox")->setText(name);
    action("open")->trigger();
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(box()->text(), QStringLiteral("at root\r\n"));
    QCOMPARE(m_window->windowTitle(), caption(name));

    edit("fbox")->setText(m_dir->path().mid(1) + QStringLiteral("/s.txt"));
    action("save")->trigger();
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(readBytes(path("s.txt")), QByteArray("at root\r\n\r\n"));
}

// menuForm chooses the way in: true presses F2, false clicks the button.
void TestForm1::failedOpenKeepsDocumentAndCaption_data() {
    QTest::addColumn<bool>("menuForm");
    QTest::addColumn<QString>("name");
    // The failures themselves are the document test's table; here one for each binding.
    QTest::newRow("button: no such file") << false << "missing.txt";
    QTest::newRow("F2: empty name box") << true << "";
}

// A file is opened and then typed into, so that the document differs from the file on disk; a
// failed open must lose neither the typing nor the caption.
void TestForm1::failedOpenKeepsDocumentAndCaption() {
    QFETCH(bool, menuForm);
    QFETCH(QString, name);
    writeBytes(path("prev.txt"), "previous");
    openWindow();
    edit("fbox")->setText(QStringLiteral("prev.txt"));
    action("open")->trigger();
    focus(box());
    // The open leaves "previous" followed by a line end, so the typed word becomes a second line
    // without one.
    box()->moveCursor(QTextCursor::End);
    QTest::keyClicks(box(), "typed");
    const QString before = box()->text();
    QCOMPARE(before, QStringLiteral("previous\r\ntyped"));

    edit("fbox")->setText(name);
    if (menuForm)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    else
        QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].style, 48);
    // The path may stand in the message or in its details, so both are searched as one text.
    const QString shown = m_boxes[0].text + m_boxes[0].details;
    // An empty name leaves only the folder to report, so the box must name the folder.
    const QString missing = name.isEmpty() ? m_dir->path() : path(name);
    QVERIFY2(shown.contains(QDir::toNativeSeparators(missing)), qPrintable(shown));
    QCOMPARE(box()->text(), before);
    QCOMPARE(m_window->windowTitle(), caption("prev.txt"));
    // The editor goes on.
    QTest::keyClicks(box(), "!");
    // The new character arrives right behind the earlier typing, so the cursor has kept its place
    // as well as the text.
    QCOMPARE(box()->text(), before + "!");
}

void TestForm1::failedSaveKeepsCaptionAndFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    // Names that make no file path are the document test's table; here one of them, and the
    // refusals that only a real file and folder show.
    QTest::newRow("missing folder part") << "nowhere/a.txt" << false;
    QTest::newRow("read-only file") << "ro.txt" << true;
    QTest::newRow("folder that refuses writing") << "locked/a.txt" << false;
}

// Both obstacles, the read-only file and the locked folder, are made for each row, so the checks
// at the end hold whichever name is tried.
void TestForm1::failedSaveKeepsCaptionAndFile() {
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    // The superuser writes in spite of the permission bits, so these two saves would succeed and
    // the test would say nothing.
    if ((readOnly || name.startsWith("locked")) && geteuid() == 0)
        QSKIP("permissions do not bind the superuser");
    writeBytes(path("ro.txt"), "old content");
    QVERIFY(QFile::setPermissions(path("ro.txt"), QFile::ReadOwner));
    QVERIFY(QDir(m_dir->path()).mkdir("locked"));
    // The folder can be entered and listed, but no file can be created in it.
    QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
    openWindow();
    box()->setText("new text");
    edit("fbox")->setText(name);
    QTest::keyClick(box(), Qt::Key_D, Qt::ControlModifier);

    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].style, 48);
    // A save that failed must not give the document the new name.
    QCOMPARE(m_window->windowTitle(), kStart);
    QCOMPARE(box()->text(), QStringLiteral("new text"));
    QCOMPARE(readBytes(path("ro.txt")), QByteArray("old content"));
    QVERIFY(!QFile::exists(path("locked/a.txt")));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A file with every kind of byte that must survive: Open and then Save of it, unchanged, gives
// its bytes with lone CRs made CR LF, the code page's duplicate codes in their preferred form and
// one CR LF more at the end.
// A file that seems to be UTF-8 opens as every file does (read as code page 932) and one box
// says so; code page 932 and ASCII files open without a word. An unchanged Save writes the bytes
// back, with the line ends and the last empty line that every Save gives.
void TestForm1::utf8FileIsOpenedAndNamed_data() {
    // `named` tells whether the box about UTF-8 is expected.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("named");
    const QString text = QStringLiteral("#title:都道府県\r\n#1q:北海道の道庁所在地は？;\r\n");
    QTest::newRow("UTF-8") << text.toUtf8() << true;
    QTest::newRow("code page 932") << orv::codec::encode(text) << false;
    QTest::newRow("ASCII") << QByteArray("#title:capitals\r\n") << false;
    QTest::newRow("UTF-8, accented Latin only")
        << QStringLiteral("#title:Café\r\n#1q:Où est la gare ?;\r\n").toUtf8() << true;
    // In code page 932 ﾃｽ is C3 BD and ﾏｽ is CF BD, and both pairs are also well-formed UTF-8.
    // Being valid UTF-8 is therefore not enough for the notice.
    QTest::newRow("code page 932, half-width katakana only")
        << orv::codec::encode(QStringLiteral("#title:ﾃｽ\r\n#1q:ﾏｽ 12;\r\n")) << false;
}

void TestForm1::utf8FileIsOpenedAndNamed() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, named);
    writeBytes(path("quiz.orv"), bytes);
    openWindow();
    edit("fbox")->setText(QStringLiteral("quiz.orv"));
    QTest::keyClick(box(), Qt::Key_F2);
    // The expected text is the bytes read as code page 932 in every row, so a UTF-8 file does show
    // the wrong characters; the notice tells the user, the reading does not change.
    QCOMPARE(box()->text(), orv::codec::decode(bytes));
    QCOMPARE(m_window->windowTitle(), caption("quiz.orv"));
    QCOMPARE(m_boxes.size(), named ? 1 : 0);
    if (named) {
        QCOMPARE(m_boxes[0].text, orv::editor::document::kUtf8Notice);
        QCOMPARE(m_boxes[0].style, int(orv::platform::BoxPlain));
    }
    QTest::keyClick(box(), Qt::Key_D, Qt::ControlModifier);
    // Even the misread text must encode back to the bytes it came from. Only the CR LF that Save
    // adds makes the file longer.
    QCOMPARE(readBytes(path("quiz.orv")), bytes + "\r\n");
    QCOMPARE(m_boxes.size(), named ? 1 : 0); // once, at the open
}

// Opens a file of awkward bytes and saves it under another name without an edit. Both tables hold
// one case per row in the same order, and fromHex() skips the spaces in them.
void TestForm1::roundTripKeepsTheBytes() {
    const QByteArray file = QByteArray::fromHex("616263 0d0a"             // CR LF line
                                                "780a79 0d0a"             // lone LF
                                                "700d71 0d0a"             // lone CR
                                                "09696e64656e742020 0d0a" // tab, trailing spaces
                                                "b6c5dd 0d0a"             // half-width katakana
                                                "955c835c8a5c 0d0a"       // trail bytes 0x5C
                                                "87408762 0d0a"           // NEC row 13
                                                "fa40fa5c 0d0a"           // IBM extensions
                                                "ed40eeef 0d0a"           // NEC-selected IBM
                                                "8790879afa54 0d0a"       // duplicates of JIS
                                                "80a0fdfeff8540 0d0a"     // bytes of no character
                                                "7a81 0d0a"               // lead byte at line end
                                                "0d0d0a"                  // CR before CR LF
                                                "656e6482");              // lead byte at the end
    // It differs from the input in three places: the CR between two letters becomes CR LF, so does
    // the extra CR before a line end, and the end gains two line ends, one from the open and one
    // from Save. The lone LF stays as it was.
    const QByteArray saved = QByteArray::fromHex("616263 0d0a"
                                                 "780a79 0d0a"
                                                 "700d0a71 0d0a"
                                                 "09696e64656e742020 0d0a"
                                                 "b6c5dd 0d0a"
                                                 "955c835c8a5c 0d0a"
                                                 "87408762 0d0a"
                                                 "fa40fa5c 0d0a"
                                                 "ed40eeef 0d0a"
                                                 "8790879afa54 0d0a"
                                                 "80a0fdfeff8540 0d0a"
                                                 "7a81 0d0a"
                                                 "0d0a0d0a"
                                                 "656e6482 0d0a 0d0a");
    writeBytes(path("odd.txt"), file);
    openWindow();
    edit("fbox")->setText(QStringLiteral("odd.txt"));
    QTest::keyClick(box(), Qt::Key_F2);
    QCOMPARE(m_window->windowTitle(), caption("odd.txt"));
    // The second byte of each of these characters is 0x5C, the ASCII backslash; finding them whole
    // shows that the bytes were read in pairs.
    QVERIFY(box()->text().contains(QStringLiteral("表ソ浬")));
    edit("fbox")->setText(QStringLiteral("copy.txt"));
    QTest::keyClick(box(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(m_boxes.isEmpty());
    // Compared as hex text, so that a failure prints bytes that can be read.
    QCOMPARE(readBytes(path("copy.txt")).toHex(' '), saved.toHex(' '));
}

namespace {

// The lines of a file that holds every code of every character that has several (the preferred
// one and the others, on one line each), lead bytes without their trail bytes and bytes of no
// character, among `plain` lines of ordinary text before and after them; CR LF line ends.
QList<QByteArray> oddFileLines(int plain) {
    QList<QByteArray> lines;
    for (int i = 0; i < plain; ++i)
        lines << orv::codec::encode(QStringLiteral("普通の行 %1 です。").arg(i));
    namespace table = orv::codec::detail;
    // One line for each character that has several codes.
    for (int d = 0; d < table::kDuplicateCount; ++d) {
        QByteArray line;
        // An entry has a fixed number of places and unused ones are 0, which is skipped. A code is
        // written lead byte first: 0xED40 gives ED 40.
        for (const quint16 code : table::kDuplicates[d].codes) {
            if (code != 0)
                line.append(char(code >> 8)).append(char(code & 0xFF));
        }
        lines << line;
    }
    // Only bytes with the high bit set can be lead bytes, and kLeadRow is zero for those that are
    // not.
    for (int b = 0x80; b < 0x100; ++b) {
        if (table::kLeadRow[b]) {
            lines << QByteArray(1, char(b)) + "x"                          // lead byte, then ASCII
                  << "y" + QByteArray(1, char(b))                          // lead byte at line end
                  << QByteArray(1, char(b)) + QByteArray::fromHex("ed40"); // before a kept code
        }
    }
    lines << QByteArray::fromHex("80a0fdfeff") << QByteArray::fromHex("8540867f");
    for (int i = 0; i < plain; ++i)
        lines << orv::codec::encode(QStringLiteral("後ろの行 %1 です。").arg(i));
    return lines;
}

} // namespace

// The odd lines begin at index `plain`, here 1500, and as many ordinary lines follow them. The
// three rows thus edit behind them, before them and in the first of them, the line with index
// 1500.
void TestForm1::saveChangesOnlyTheEditedLine_data() {
    QTest::addColumn<int>("edited"); // the line typed into; -1: the last of the file
    QTest::addColumn<QString>("typed");
    QTest::newRow("far after the odd lines") << -1 << QStringLiteral("あ");
    QTest::newRow("far before them") << 3 << QStringLiteral("x");
    QTest::newRow("one holding several codes") << 1500 << QStringLiteral("z");
}

// Open, one character typed at the start of one line, Save: every other line is written as the
// bytes it was read from, the edited one as its text encodes, and the file gains the one CR LF
// at its end that every Save adds.
void TestForm1::saveChangesOnlyTheEditedLine() {
    QFETCH(int, edited);
    QFETCH(QString, typed);
    const QList<QByteArray> lines = oddFileLines(1500);
    if (edited < 0)
        edited = int(lines.size()) - 1;
    // The last line has its line end already, so the open adds none and only the one from Save is
    // new.
    writeBytes(path("odd.txt"), lines.join("\r\n") + "\r\n");
    openWindow();
    edit("fbox")->setText(QStringLiteral("odd.txt"));
    QTest::keyClick(box(), Qt::Key_F2);
    QCOMPARE(m_window->windowTitle(), caption("odd.txt"));
    // The cursor is set through the session, since reaching a line in the middle of thousands by
    // keys would be slow.
    box()->session().setPosition(box()->buffer().lineStart(edited));
    // The event carries the character as text with no key code, because あ has no key of its own.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed); // as typed
    QApplication::sendEvent(box(), &key);
    // Makes sure that the character went into the intended line before the file is judged.
    QCOMPARE(box()->buffer().line(edited).first(typed.size()), typed);
    edit("fbox")->setText(QStringLiteral("saved.txt"));
    QTest::keyClick(box(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(m_boxes.isEmpty());

    QList<QByteArray> expected = lines;
    // The edited line may lose its original codes: it is decoded and encoded again, so a character
    // with several codes comes out in the preferred one.
    expected[edited] =
        orv::codec::encode(typed + orv::codec::decode(lines[edited])); // encoded as it reads now
    // Two empty pieces follow when the file is split at LF: the empty line that Save adds, which
    // keeps its CR, and the nothing after the last LF, which has none.
    expected << QByteArray() << QByteArray();
    const QList<QByteArray> saved = readBytes(path("saved.txt")).split('\n');
    QCOMPARE(saved.size(), expected.size());
    for (qsizetype i = 0; i < saved.size(); ++i) {
        const QByteArray want = i + 1 < expected.size() ? expected[i] + '\r' : expected[i];
        // Stops at the first differing line and prints its number and bytes, where comparing the
        // whole file would only say that it differs.
        if (saved[i] != want)
            QFAIL(qPrintable(QStringLiteral("line %1: %2 instead of %3")
                                 .arg(i)
                                 .arg(QString::fromLatin1(saved[i].toHex(' ')),
                                      QString::fromLatin1(want.toHex(' ')))));
    }
    // The edited line is where the bytes differ, since every other one is read back the same.
    QVERIFY(expected[edited] != lines[edited]);
}

void TestForm1::captionShowsTitleMarkAsText() {
    writeBytes(path("a[*].txt"), "x");
    openWindow();
    edit("fbox")->setText(QStringLiteral("a[*].txt"));
    action("open")->trigger();
    // Qt treats [*] in a window title as the place of its modified mark and removes it.
    // windowTitle() returns the string as it was set, so only the title of the native window shows
    // whether the name survived.
    QCOMPARE(m_window->windowHandle()->title(), caption("a[*].txt"));
}

// keepsName is false for Clear all alone, the one command here that also drops the file name and
// the caption.
void TestForm1::replacingIsUndoable_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keepsName");
    auto row = [](const char* name, const QString& command, const QString& text, bool keepsName) {
        QTest::newRow(name) << command << text << keepsName;
    };
    row("New", "新規", "", true);
    row("Clear all", "cls", "", false);
    row("Usage text", "use", "普通のメモ帳と変わりませんが、フォント替えができません。", true);
    row("Support text", "sapo", "バグ発見しだいご報告願います。", true);
}

// Commands that replace the whole document must be a single undo step, so one Ctrl+Z brings back
// the text from before.
void TestForm1::replacingIsUndoable() {
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(bool, keepsName);
    // The LF inside the first line is not a CR LF, so the undo has to restore an unusual character
    // too and not just plain lines.
    writeBytes(path("a.txt"), "line\none\r\n");
    openWindow();
    edit("fbox")->setText(QStringLiteral("a.txt"));
    action("open")->trigger();
    const QString before = box()->text();

    action(command.toUtf8().constData())->trigger();
    QCOMPARE(box()->text(), text);
    QCOMPARE(edit("fbox")->text(), keepsName ? QStringLiteral("a.txt") : QString());
    QCOMPARE(m_window->windowTitle(), keepsName ? caption("a.txt") : kStart);

    focus(box());
    QTest::keyClick(box(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(box()->text(), before);

    // Save right after writes the replacing text into the named file.
    if (keepsName) {
        // The undo has brought the old document back, so the command runs once more before the
        // save.
        action(command.toUtf8().constData())->trigger();
        action("save")->trigger();
        // After New the text is empty and the file ends up holding nothing but the CR LF.
        QCOMPARE(readBytes(path("a.txt")), orv::codec::encode(text) + "\r\n");
    }
}

// The first click applies the name that T2 starts with. The size must stay at 11.25, as the two OK
// buttons work independently.
void TestForm1::fontName() {
    openWindow();
    QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    QCOMPARE(box()->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(box()->font().pointSizeF(), 11.25);
    edit("T2")->setText(QStringLiteral("IPAGothic"));
    QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    // family() returns the name that was asked for, so the check does not depend on the font being
    // installed.
    QCOMPARE(box()->font().family(), QStringLiteral("IPAGothic"));
    QCOMPARE(m_window->windowTitle(), kStart);
}

// The number is read by the rules of the default locale: 11,5 is eleven and a half in German.
void TestForm1::fontSize_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    auto row = [](const char* name, const QString& locale, const QString& text, double points) {
        QTest::newRow(name) << locale << text << points;
    };
    row("whole number", "ja_JP", "11", 11.0);
    row("quarter point", "ja_JP", "11.25", 11.25);
    row("spaces around", "ja_JP", " 14 ", 14.0);
    row("decimal comma", "de_DE", "11,5", 11.5);
}

void TestForm1::fontSize() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(double, points);
    // The locale is in place before the window is created, so it does not matter whether the
    // window looks it up then or at the click.
    QLocale::setDefault(QLocale(locale));
    openWindow();
    edit("T3")->setText(text);
    QTest::mouseClick(child<QPushButton>("Command6"), Qt::LeftButton);
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(box()->font().pointSizeF(), points);
    QCOMPARE(box()->font().family(), QStringLiteral("ＭＳ ゴシック"));
}

// Text that is no number, and numbers that are no usable size: 1e9 may well parse, so the range
// has to be checked as well.
void TestForm1::fontSizeRefused_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("number and letters") << "12pt";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-3";
    QTest::newRow("huge") << "1e9";
}

void TestForm1::fontSizeRefused() {
    QFETCH(QString, text);
    // Fixed here, so that the outcome does not vary with the locale of the machine.
    QLocale::setDefault(QLocale(QStringLiteral("ja_JP")));
    openWindow();
    edit("T3")->setText(text);
    QTest::mouseClick(child<QPushButton>("Command6"), Qt::LeftButton);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].style, 48);
    QVERIFY(m_boxes[0].text.contains(QStringLiteral("フォントサイズ")));
    QCOMPARE(box()->font().pointSizeF(), 11.25);
    // The refused entry stays in the box for the user to correct, and the font keeps its size.
    QCOMPARE(edit("T3")->text(), text);
}

void TestForm1::search_data() {
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("shown");
    auto row = [](const char* name, const QString& document, const QString& needle,
                  const QString& shown) { QTest::newRow(name) << document << needle << shown; };
    // Positions are the document test's table; here what the window shows for a found and a
    // missing text.
    row("after a line end", "abc\r\ndef", "e", "7");
    row("absent", "abc\r\ndef", "x", "0");
}

void TestForm1::search() {
    QFETCH(QString, document);
    QFETCH(QString, needle);
    QFETCH(QString, shown);
    openWindow();
    box()->setText(document);
    edit("T4")->setText(needle);
    auto* command7 = child<QPushButton>("Command7");
    QTest::mouseClick(command7, Qt::LeftButton);
    QCOMPARE(child<QLabel>("z")->text(), shown);
    // The label shows a bare number, so the tooltip and the name for screen readers add what it
    // counts.
    QCOMPARE(child<QLabel>("z")->toolTip(), shown + QStringLiteral(" 文字目"));
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QLabel>("z"))->text(QAccessible::Name),
             QStringLiteral("検索結果 %1 文字目").arg(shown));
    // Typed text is searched as well, and a second Search gives the same number.
    focus(box());
    // The text grows behind the match and the cursor stands at the end, yet the number must not
    // change: the search does not start from the cursor.
    box()->moveCursor(QTextCursor::End);
    QTest::keyClicks(box(), "!?");
    QTest::mouseClick(command7, Qt::LeftButton);
    QCOMPARE(child<QLabel>("z")->text(), shown);
    // A search only reports the position; it does not select what it found.
    QCOMPARE(box()->hasSelection(), false);
}

// One print from the button and one from the shortcut go into the same output, which is complete
// once F4 has ended the editor. Both copies must be in it, hence the counts of 2.
void TestForm1::printTwiceThenQuit() {
    openWindow();
    m_window->setPrintOutputFile(path("out.pdf"));
    box()->setText(QStringLiteral("一行目の文\r\n二行目"));
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QTest::keyClick(box(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_boxes.isEmpty());
    // Nothing is handed over before the editor ends.
    QTest::keyClick(box(), Qt::Key_F4);
    QCOMPARE(m_ends, 1);
    const QString text = pdfText(path("out.pdf"));
    QCOMPARE(text.count(QStringLiteral("一行目の文")), 2);
    QCOMPARE(text.count(QStringLiteral("二行目")), 2);
}

// The other way out: closing the window without the quit command must write the waiting print as
// well.
void TestForm1::printThenCloseBox() {
    openWindow();
    m_window->setPrintOutputFile(path("out.pdf"));
    box()->setText(QStringLiteral("closing"));
    action("印刷")->trigger();
    QVERIFY(m_window->close());
    QCOMPARE(pdfText(path("out.pdf")).count(QStringLiteral("closing")), 1);
}

// No output file is set, so printing needs a printer, and the test only makes sense on a machine
// without a default one.
void TestForm1::printWithoutPrinter() {
    openWindow();
    if (!QPrinterInfo::defaultPrinter().isNull())
        QSKIP("this machine has a default printer");
    box()->setText(QStringLiteral("text"));
    action("印刷")->trigger();
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].style, 48);
    QVERIFY(m_boxes[0].text.contains(QStringLiteral("プリンター")));
    QCOMPARE(box()->text(), QStringLiteral("text"));
    QVERIFY(m_window->close());
    // Still the one box from the print command: closing does not try the refused print again or
    // complain a second time.
    QCOMPARE(m_boxes.size(), 1);
}

// The class is declared in a .cpp file, so its generated code is included right after this line.
QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
