#include "player/window/form1.h"

#include "common/panel/folderpanel.h"
#include "common/platform/filedrop.h"
#include "common/platform/geometry.h"
#include "common/platform/line.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "common/textfile/diskpath.h"
#include "player/about/frmabout.h"
#include "player/resources/programicon.h"
#include "player/testrun/testrun.h"
#include "player/window/editorprogram.h"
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

#include <limits>

namespace orv::player::window {

namespace {

const QString kFont = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int kLabel4Left = 720;

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height) {
    auto* l = platform::element<QLabel>(parent, name, left, top, width, height, text);
    l->adjustSize(); // its size follows its text
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top,
                    int width, int height) {
    auto* b = platform::element<QPushButton>(parent, name, left, top, width, height, text);
    b->setAutoDefault(false); // Enter presses no button
    b->setDefault(false);
    return b;
}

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

void describe(QWidget* widget, const QString& name, const QString& description) {
    widget->setAccessibleName(name);
    widget->setAccessibleDescription(description);
}

} // namespace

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
    platform::setClientSizeTwips(this, client, 4695, 4995, true);
    createElements();
    // A value is never cut: the one-line boxes take any length, not Qt's default of 32767.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setMaxLength(std::numeric_limits<int>::max());
    arrangeTabOrder();
    // Files are taken only while the panel is there to choose one, not in the middle of a test.
    new platform::FileDropTarget(
        this, [this] { return !m_file1->isHidden(); },
        [this](const QString& path) { openPath(path); });

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
    m_command2->setFocus();
}

Form1::~Form1() {
    delete m_about; // has no parent, so it would outlive the window
}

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

void Form1::createElements() {
    QWidget* c = centralWidget();

    m_label1 = label(c, "Label1", QStringLiteral("ファイル名："), 360, 120, 885, 180);
    m_drive1 = platform::element<panel::DriveList>(c, "Drive1", 0, 120, 1815, 300);
    m_dir1 = platform::element<panel::DirList>(c, "Dir1", 0, 480, 1815, 1560);
    m_file1 = platform::element<panel::FileList>(c, "File1", 1920, 120, 2775, 1890);
    m_file1->setPattern(QStringLiteral("*.orv"));
    panel::connectFolderPanel(m_drive1, m_dir1, m_file1, this);
    describe(m_drive1, QStringLiteral("ドライブ"),
             QStringLiteral("問題ファイルのあるドライブを選びます"));
    describe(m_dir1, QStringLiteral("フォルダー"),
             QStringLiteral("問題ファイルのあるフォルダーを開きます。ダブルクリックで開きます"));
    describe(m_file1, QStringLiteral("問題ファイル"),
             QStringLiteral("開いているフォルダーの問題ファイル (.orv) です。選ぶと読みこみます"));

    m_line1 = new platform::Line(c, QStringLiteral("Line1"), 0, 0, 4680, 0);
    m_line2 = new platform::Line(c, QStringLiteral("Line2"), 0, 2280, 4680, 2280);
    m_label2 = label(c, "Label2", QStringLiteral("テスト情報"), 1800, 2400, 810, 180);

    m_text2 = platform::element<QLineEdit>(c, "Text2", 0, 2640, 4695, 495);
    m_text2->setReadOnly(true);
    m_text2->setAlignment(Qt::AlignCenter);
    m_text2->setFont(platform::makeFont(kFont, 18, 700, true));
    platform::setColors(m_text2, QColor(255, 0, 0), platform::systemColor(4));
    describe(m_text2, QStringLiteral("テストのタイトル"),
             QStringLiteral("読みこんだ問題ファイルのタイトルです"));

    m_text3 = platform::element<QLineEdit>(c, "Text3", 0, 3360, 4695, 375);
    m_text3->setAlignment(Qt::AlignCenter);
    m_text3->setFont(platform::makeFont(kFont, 14.25, 700, true));
    platform::setColors(m_text3, QColor(0, 0, 255), platform::systemColor(0));
    describe(m_text3, QStringLiteral("作者名"),
             QStringLiteral("読みこんだ問題ファイルの作者名です"));

    m_command2 = button(c, "Command2", QStringLiteral("開始"), 1560, 3840, 1575, 375);
    m_line3 = new platform::Line(c, QStringLiteral("Line3"), 0, 4320, 4680, 4320);
    m_command3 = button(c, "Command3", QStringLiteral("終了"), 1800, 4440, 1095, 495);

    m_label3 = label(c, "Label3", QStringLiteral("1"), 240, 120, 240, 495);
    m_label3->setFont(platform::makeFont(kFont, 24));
    platform::setColors(m_label3, QColor(128, 0, 0));
    m_label3->adjustSize();
    m_label4 = label(c, "Label4", QStringLiteral("問目"), kLabel4Left, 120, 960, 495);
    m_label4->setFont(platform::makeFont(kFont, 24));
    m_label4->adjustSize();

    m_text4 = platform::element<QPlainTextEdit>(c, "Text4", 360, 600, 3975, 3255);
    m_text4->setReadOnly(true);
    m_text4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text4->setFont(platform::makeFont(kFont, 11.25));
    platform::setColors(m_text4, QColor(), platform::systemColor(0));
    describe(m_text4, QStringLiteral("問題"), QStringLiteral("いま答える問題の文です"));

    m_text5 = platform::element<QLineEdit>(c, "Text5", 360, 3960, 3975, 375);
    m_text5->setFont(platform::makeFont(kFont, 11.25));
    describe(m_text5, QStringLiteral("解答"),
             QStringLiteral("答えを入力して「回答」ボタンを押します"));

    m_command4 = button(c, "Command4", QStringLiteral("回答"), 1680, 4440, 1335, 495);

    m_text6 = platform::element<HiddenField>(c, "Text6", 4320, 120, 255, 270);
    m_text7 = platform::element<HiddenField>(c, "Text7", 120, 1680, 255, 270);

    hideAll({m_label3, m_label4, m_text4, m_text5, m_command4});
    // Labels and lines lie beneath every other element.
    for (QWidget* w : std::initializer_list<QWidget*>{m_label1, m_label2, m_label3, m_label4,
                                                      m_line1, m_line2, m_line3}) {
        w->lower();
    }

    connect(m_file1, &panel::FileList::clicked, this, &Form1::loadQuiz);
    connect(m_command2, &QPushButton::clicked, this, &Form1::start);
    connect(m_command3, &QPushButton::clicked, this, &Form1::quit);
    connect(m_command4, &QPushButton::clicked, this, &Form1::answer);
}

void Form1::arrangeTabOrder() {
    // The focusable elements in their places of the tab order; labels and the hidden fields
    // never take the focus.
    const QList<QWidget*> order = {m_command2, m_command3, m_dir1,  m_file1, m_command4,
                                   m_drive1,   m_text2,    m_text3, m_text5, m_text4};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget::setTabOrder(order[i - 1], order[i]);
    }
}

void Form1::switchToAnswering() {
    hideAll({m_label1, m_label2, m_text2, m_text3, m_line2, m_line3, m_file1, m_drive1, m_dir1,
             m_command2, m_command3});
    showAll({m_label3, m_label4, m_text4, m_text5, m_command4});
    // The focused Start button is gone; the answer box is where the user types next.
    m_text5->setFocus();
}

void Form1::openPath(const QString& path) {
    const QFileInfo info(path); // the path's parts; the disk is asked through diskPath()
    const bool folder = orv::textfile::isFolderOnDisk(path);
    if (const core::Status opened = m_dir1->setPath(folder ? path : info.absolutePath()); !opened) {
        platform::reportFailure(this, opened.failure());
        return;
    }
    m_drive1->selectDriveOf(m_dir1->path());
    if (folder)
        return;
    const auto listed =
        m_file1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (listed.isEmpty()) {
        QString what = QStringLiteral("問題ファイルが見つかりません。");
        if (orv::textfile::existsOnDisk(path) &&
            info.suffix().compare(QLatin1String("orv"), Qt::CaseInsensitive))
            what = QStringLiteral("問題ファイル（.orv）ではないので、読みこめません。");
        else if (orv::textfile::existsOnDisk(path))
            what = QStringLiteral("隠しファイルは一覧に出ないので、読みこめません。");
        platform::reportFailure(this, core::Failure{what, path, {}});
        return;
    }
    m_file1->setCurrentItem(listed.first());
    m_file1->scrollToItem(listed.first());
    loadQuiz();
}

void Form1::loadQuiz() {
    testrun::loadQuiz(*this);
}

void Form1::start() {
    switchToAnswering();
    testrun::startTest(*this);
}

void Form1::answer() {
    testrun::answer(*this);
}

void Form1::startEditor() {
    const core::Status listed = m_file1->setPath(m_dir1->path());
    if (!listed) {
        platform::reportFailure(this, listed.failure());
        return;
    }
    const core::Status started =
        platform::startProgramMinimized(m_file1->path() + QLatin1Char('/') + kEditorExecutable);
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
    m_about->setAttribute(Qt::WA_DeleteOnClose);
    m_about->show();
    m_about->activateWindow(); // window managers may leave a new tool window unfocused
}

void Form1::quit() {
    platform::endProgram();
}

QString Form1::quizText() const {
    return m_text6->text();
}
void Form1::setQuizText(const QString& text) {
    m_text6->setText(text);
}
const quiz::QuizIndex& Form1::quizIndex() const {
    return m_quizIndex;
}
void Form1::setQuizIndex(quiz::QuizIndex index) {
    m_quizIndex = std::move(index);
}
QString Form1::reportText() const {
    return m_text7->text();
}
void Form1::setReportText(const QString& text) {
    m_text7->setText(text);
}
QString Form1::questionNumber() const {
    return m_label3->text();
}

void Form1::setQuestionNumber(const QString& text) {
    m_label3->setText(text);
    m_label3->adjustSize();
    // A longer number pushes "問目" to the right instead of running into it.
    m_label4->move(
        qMax(platform::twipsToPixelsX(m_label4, kLabel4Left), m_label3->geometry().right() + 1),
        m_label4->y());
}

QString Form1::title() const {
    return m_text2->text();
}
void Form1::setTitle(const QString& text) {
    m_text2->setText(text);
}
QString Form1::author() const {
    return m_text3->text();
}
void Form1::setAuthor(const QString& text) {
    m_text3->setText(text);
}
void Form1::setQuestion(const QString& text) {
    m_text4->setPlainText(text);
}
QString Form1::typedAnswer() const {
    return m_text5->text();
}
void Form1::setTypedAnswer(const QString& text) {
    m_text5->setText(text);
}
QString Form1::folderPath() const {
    return m_dir1->path();
}
QString Form1::selectedFileName() const {
    return m_file1->fileName();
}
QString Form1::folderProblem() const {
    return m_dir1->folderProblem();
}

void Form1::showMessage(const QString& text, const QString& title, int style) {
    platform::MsgBox(this, text, title, style);
}

void Form1::showFailure(const core::Failure& failure, const QString& details) {
    platform::reportFailure(this, failure, details);
}

void Form1::endProgram() {
    platform::endProgram();
}

} // namespace orv::player::window
