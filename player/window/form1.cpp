/*
 * Builds the player's window and serves as the TestHost that the test run works on. A click in the
 * file list or on a button reaches a slot, which hands the window itself to a testrun function;
 * that function reads and writes the test's state through the overrides at the end. The widgets
 * are that state: the quiz and the report sit in hidden fields, the question number in a label's
 * caption, and only the quiz index is a plain member. The window starts with the folder panel and
 * changes once, at Start, to the answering view.
 */
#include "player/window/form1.h"

#include "common/panel/folderpanel.h"
#include "common/platform/elementtable.h"
#include "common/platform/filedrop.h"
#include "common/platform/geometry.h"
#include "common/platform/line.h"
#include "common/platform/lineboxes.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "common/textfile/diskpath.h"
#include "player/about/frmabout.h"
#include "player/launch/editorpath.h"
#include "player/resources/programicon.h"
#include "player/testrun/testrun.h"
#include "player/window/elements.h"
#include "player/window/hiddenfield.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace orv::player::window {

namespace {

// The family name is spelled with full-width letters and a full-width space, and the fonts are
// looked up by that spelling.
const QString kFont = QStringLiteral("ＭＳ Ｐゴシック");

void hideAll(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        w->hide();
    }
}

void showAll(std::initializer_list<QWidget*> widgets) {
    for (QWidget* w : widgets) {
        w->show();
    }
}

} // namespace

// The order counts: createElements() builds into centralWidget(), so the client widget is
// installed before it, and the centring uses size(), so the client size is set first.
Form1::Form1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ORVELLO Ver1.10"));
    setWindowIcon(resources::programIcon());
    // Fixed single border with the system menu and close box, but no minimize or maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    createMenu();
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    platform::setClientSizeTwips(this, client, kClientSize.width, kClientSize.height, true);
    createElements();
    // No value is cut, and a long one rests.
    platform::prepareLineBoxes(this);
    // Files are taken only while the panel is there to choose one, not in the middle of a test.
    new platform::FileDropTarget(
        this, [this] { return !m_File1->isHidden(); },
        [this](const QString& path) { openPath(path); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
    m_Command2->setFocus();
    // A report written in place keeps the old report among the reports kept for the user.
    platform::useOriginalsFolder(this, testrun::keptReportsFolder());
}

Form1::~Form1() {
    delete m_about; // has no parent, so it would outlive the window
}

// The menu bar is not among the widgets that switchToAnswering() hides, so F5 and F12 work during
// a test too.
void Form1::createMenu() {
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    edit->setObjectName(QStringLiteral("edit"));
    edit->menuAction()->setObjectName(QStringLiteral("edit"));

    QAction* kardo = edit->addAction(QStringLiteral("カルドリン実行(&T)"));
    kardo->setObjectName(QStringLiteral("kardo"));
    kardo->setShortcut(QKeySequence(Qt::Key_F5));
    connect(kardo, &QAction::triggered, this, &Form1::startEditor);

    edit->addSeparator()->setObjectName(QStringLiteral("hi"));

    QAction* end = edit->addAction(QStringLiteral("orvelloの終了(&E)"));
    end->setObjectName(QStringLiteral("end"));
    end->setShortcut(QKeySequence(Qt::Key_F12));
    connect(end, &QAction::triggered, this, &Form1::quit);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("helpn"));
    help->menuAction()->setObjectName(QStringLiteral("helpn"));

    QAction* ver = help->addAction(QStringLiteral("バージョン情報(&V)"));
    ver->setObjectName(QStringLiteral("ver"));
    connect(ver, &QAction::triggered, this, &Form1::showAbout);
}

// Creates the widgets from the kElements table, then fetches them by name and sets what the table
// does not hold. The names here must match the table's, so a rename has to be made in both.
void Form1::createElements() {
    const platform::Elements made = platform::createElements(
        centralWidget(), kElements, [](const platform::Element& row, QWidget* parent) -> QWidget* {
            // A null result means that the name is not one of the folder panel's. A new row of
            // kind Own with any other name would therefore become a HiddenField without a word.
            if (QWidget* list = panel::makeFolderPanelElement(row.name, parent))
                return list;
            return new HiddenField(parent); // Text6, Text7
        });
    m_Label1 = made.get<QLabel>("Label1");
    m_Drive1 = made.get<panel::DriveList>("Drive1");
    m_Dir1 = made.get<panel::DirList>("Dir1");
    m_File1 = made.get<panel::FileList>("File1");
    // openPath() relies on this pattern: a file that it keeps off the list is not found there and
    // is refused.
    m_File1->setPattern(QStringLiteral("*.orv"));
    panel::connectFolderPanel(m_Drive1, m_Dir1, m_File1, this);
    m_Line2 = made.get<platform::Line>("Line2");
    m_Line3 = made.get<platform::Line>("Line3");
    m_Label2 = made.get<QLabel>("Label2");

    m_Text2 = made.get<QLineEdit>("Text2");
    m_Text2->setReadOnly(true);
    m_Text2->setAlignment(Qt::AlignCenter);
    m_Text2->setFont(platform::makeFont(kFont, 18, 700, true));
    platform::setColors(m_Text2, QColor(255, 0, 0), platform::systemColor(4));

    m_Text3 = made.get<QLineEdit>("Text3");
    m_Text3->setAlignment(Qt::AlignCenter);
    m_Text3->setFont(platform::makeFont(kFont, 14.25, 700, true));
    platform::setColors(m_Text3, QColor(0, 0, 255), platform::systemColor(0));

    m_Command2 = made.get<QPushButton>("Command2");
    m_Command3 = made.get<QPushButton>("Command3");
    m_Command4 = made.get<QPushButton>("Command4");
    for (QPushButton* b : {m_Command2, m_Command3, m_Command4}) {
        b->setAutoDefault(false); // Enter presses no button
        b->setDefault(false);
    }

    m_Label3 = made.get<QLabel>("Label3");
    m_Label3->setFont(platform::makeFont(kFont, 24));
    platform::setColors(m_Label3, QColor(128, 0, 0));
    m_Label4 = made.get<QLabel>("Label4");
    m_Label4->setFont(platform::makeFont(kFont, 24));
    // A label's size follows its text.
    for (QLabel* l : {m_Label1, m_Label2, m_Label3, m_Label4})
        l->adjustSize();

    m_Text4 = made.get<QPlainTextEdit>("Text4");
    m_Text4->setReadOnly(true);
    m_Text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_Text4->setFont(platform::makeFont(kFont, 11.25));
    platform::setColors(m_Text4, QColor(), platform::systemColor(0));

    m_Text5 = made.get<QLineEdit>("Text5");
    m_Text5->setFont(platform::makeFont(kFont, 11.25));

    m_Text6 = made.get<HiddenField>("Text6");
    m_Text7 = made.get<HiddenField>("Text7");

    // The same five that switchToAnswering() shows. They share the window's area with the panel,
    // so a widget added to the answering view belongs in both lists.
    hideAll({m_Label3, m_Label4, m_Text4, m_Text5, m_Command4});
    connect(m_File1, &panel::FileList::clicked, this, &Form1::loadQuiz);
    connect(m_Command2, &QPushButton::clicked, this, &Form1::start);
    connect(m_Command3, &QPushButton::clicked, this, &Form1::quit);
    connect(m_Command4, &QPushButton::clicked, this, &Form1::answer);
}

// Nothing here switches back, since a test ends with the program. Hiding m_File1 also ends file
// drops, because the drop target asks whether that list is hidden.
void Form1::switchToAnswering() {
    hideAll({m_Label1, m_Label2, m_Text2, m_Text3, m_Line2, m_Line3, m_File1, m_Drive1, m_Dir1,
             m_Command2, m_Command3});
    showAll({m_Label3, m_Label4, m_Text4, m_Text5, m_Command4});
    // The focused Start button is gone; the answer box is where the user types next.
    m_Text5->setFocus();
}

void Form1::openPath(const QString& path) {
    const QFileInfo info(path); // the path's parts; the disk is asked through diskPath()
    const bool folder = orv::textfile::isFolderOnDisk(path);
    if (const core::Status opened = m_Dir1->setPath(folder ? path : info.absolutePath()); !opened) {
        platform::reportFailure(this, opened.failure());
        return;
    }
    m_Drive1->selectDriveOf(m_Dir1->path());
    if (folder)
        return;
    // Case counts, so that Quiz.orv and quiz.orv in one folder are not taken for each other.
    const auto listed =
        m_File1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed.isEmpty()) {
        // The first text stands for a file that does not exist. compare() gives 0 for equal
        // suffixes, so an existing notes.txt gets the second text and an existing .orv file that
        // is not listed gets the third.
        QString what = QStringLiteral("問題ファイルが見つかりません。");
        if (orv::textfile::existsOnDisk(path) &&
            info.suffix().compare(QLatin1String("orv"), Qt::CaseInsensitive))
            what = QStringLiteral("問題ファイル（.orv）ではないので、読みこめません。");
        else if (orv::textfile::existsOnDisk(path))
            what = QStringLiteral("隠しファイルは一覧に出ないので、読みこめません。");
        platform::reportFailure(this, core::Failure{what, path, {}});
        return;
    }
    // Selecting from code emits no clicked signal, hence the direct call of loadQuiz() below. The
    // selection must come first, as the load builds its path from selectedFileName().
    m_File1->setCurrentItem(listed.first());
    m_File1->scrollToItem(listed.first());
    loadQuiz();
}

void Form1::loadQuiz() {
    testrun::loadQuiz(*this);
}

// The view changes first, so that the author's message already appears over the answering view.
// With an empty quiz text question 1 is absent, and startTest() says so and ends the program.
void Form1::start() {
    switchToAnswering();
    testrun::startTest(*this);
}

void Form1::answer() {
    testrun::answer(*this);
}

// The list is set to the open folder again before the search, so a folder that cannot be listed is
// reported here and chooseEditor() gets the path the list has taken.
void Form1::startEditor() {
    const core::Status listed = m_File1->setPath(m_Dir1->path());
    if (!listed) {
        platform::reportFailure(this, listed.failure());
        return;
    }
    const core::Result<QString> editor =
        launch::chooseEditor(m_File1->path(), launch::programFolder());
    if (!editor) {
        platform::reportFailure(this, editor.failure());
        return;
    }
    const core::Status started = platform::startProgramMinimized(editor.value());
    if (!started) {
        platform::reportFailure(this, started.failure());
    }
}

void Form1::showAbout() {
    if (m_about) {
        m_about->raise();
        m_about->activateWindow();
        return;
    }
    m_about = new about::frmAbout();
    // The box deletes itself when closed. The test at the top of this method needs m_about to read
    // as null from then on; otherwise the next call would use a deleted box.
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->show();
    m_about->activateWindow(); // window managers may leave a new tool window unfocused
}

void Form1::quit() {
    platform::endProgram();
}

// The view must point at the very storage that m_quizIndex was built from. QuizLookup compares the
// data pointers, and with a copy of the text it would build a new index at every answer.
QStringView Form1::quizText() const {
    return m_Text6->text();
}
// Until setQuizIndex() follows, the kept index is of the previous text. testrun::loadQuiz() calls
// the two in a row, before it looks up any marker.
void Form1::setQuizText(const QString& text) {
    m_Text6->setText(text);
}
const quiz::QuizIndex& Form1::quizIndex() const {
    return m_quizIndex;
}
void Form1::setQuizIndex(quiz::QuizIndex index) {
    m_quizIndex = std::move(index);
}
QString Form1::reportText() const {
    return m_Text7->text();
}
void Form1::setReportText(const QString& text) {
    m_Text7->setText(text);
}
void Form1::appendToReport(QStringView piece) {
    m_Text7->append(piece);
}
// startTest() shows question 1 without setting a number: the count starts from the caption "1"
// that kElements gives Label3. A result of 0 makes testrun::answer() report the number and stop
// before it marks anything.
qint64 Form1::questionNumber() const {
    // The label's caption is the number; a caption that is no number reads as 0.
    bool ok = false;
    const qint64 n = m_Label3->text().toLongLong(&ok);
    return ok ? n : 0;
}

void Form1::setQuestionNumber(qint64 n) {
    m_Label3->setText(QString::number(n));
    // The label must have its new width before its right edge is read. With 720 twips as 48 pixels
    // (96 dpi) and the number covering pixels 16 to 55, "問目" moves to max(48, 56) = 56; with a
    // narrower number it stays at 48.
    m_Label3->adjustSize();
    // A longer number pushes "問目" to the right instead of running into it.
    m_Label4->move(
        qMax(platform::twipsToPixelsX(m_Label4, kLabel4Left), m_Label3->geometry().right() + 1),
        m_Label4->y());
}

QString Form1::title() const {
    return m_Text2->text();
}
// testrun::loadQuiz() reads the title back through title() for the report's heading, so the report
// holds what the box made of the text.
void Form1::setTitle(const QString& text) {
    m_Text2->setText(text);
}
QString Form1::author() const {
    return m_Text3->text();
}
void Form1::setAuthor(const QString& text) {
    m_Text3->setText(text);
}
// toString() copies the characters, so the box does not depend on the quiz text that the view
// points into.
void Form1::setQuestion(QStringView text) {
    m_Text4->setPlainText(text.toString());
}
QString Form1::typedAnswer() const {
    return m_Text5->text();
}
void Form1::setTypedAnswer(const QString& text) {
    m_Text5->setText(text);
}
// Read again after the last answer, when the panel is hidden, to place the report: quiz.orv gives
// quiz.orv.txt in the open folder. The panel must therefore keep its folder and selection through
// the test.
QString Form1::folderPath() const {
    return m_Dir1->path();
}
QString Form1::selectedFileName() const {
    return m_File1->fileName();
}
// Any text returned here makes the test run skip the open folder and keep a copy of the report
// elsewhere.
QString Form1::folderProblem() const {
    return m_Dir1->folderProblem();
}

void Form1::showMessage(const QString& text, const QString& title, int style) {
    platform::MsgBox(this, text, title, style);
}

void Form1::showFailure(const core::Failure& failure, const QString& details) {
    platform::reportFailure(this, failure, details);
}

// The same end as quit(), so a format error or the last answer closes the program just as the End
// button does.
void Form1::endProgram() {
    platform::endProgram();
}

} // namespace orv::player::window
