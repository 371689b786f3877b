#include "editor/window/form1.h"

#include "common/panel/folderpanel.h"
#include "common/platform/filedrop.h"
#include "common/platform/geometry.h"
#include "common/platform/line.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "common/textfile/diskpath.h"
#include "editor/document/search.h"
#include "editor/keep/safetynet.h"
#include "editor/version.h"
#include "editor/window/documentbox.h"
#include "editor/window/documentprinter.h"
#include "editor/window/windowsystem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <limits>

namespace orv::editor::window {

namespace {

using orv::platform::element;

const QString kDocumentFont = QStringLiteral("ＭＳ ゴシック");
constexpr double kDocumentFontSize = 11.25;
const QString kWindowFont = QStringLiteral("ＭＳ Ｐゴシック");
constexpr double kWindowFontSize = 9;

const QString kCautionText = QStringLiteral("doc形式は、書けますが読みこめません。");
const QString kCautionTitle = QStringLiteral("注意!");
const QString kUsageText =
    QStringLiteral("普通のメモ帳と変わりませんが、フォント替えができません。");
const QString kSupportText = QStringLiteral("バグ発見しだいご報告願います。");
const QString kVersionTitle = QStringLiteral("バージョン情報");

// A frame draws its caption on its border, as the window's frames do, so that the elements
// placed from its top left corner lie inside the border.
const QString kFrameStyle =
    QStringLiteral("QGroupBox { border: 1px solid palette(mid); margin-top: 0.5em; }"
                   "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left;"
                   " left: 6px; padding: 0 2px; }");

// The largest font size that the document box takes, in points.
constexpr float kMaxFontSize = 2048;

} // namespace

Form1::Form1(QWidget* parent)
    : QMainWindow(parent), m_printer(std::make_unique<DocumentPrinter>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(QIcon(QStringLiteral(":/kardo/kardo.png")));
    setFont(orv::platform::makeFont(kWindowFont, kWindowFontSize));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    createMenus();
    createElements(client);
    orv::platform::setClientSizeTwips(this, client, 11880, 8310, false);
    // A value is never cut: the one-line boxes take any length, not Qt's default of 32767.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setMaxLength(std::numeric_limits<int>::max());
    move(0, 0);

    setCaption(document::kStartCaption);
    m_T->setFocus();

    // Keeps what the commands discard, and the changed document while it is open.
    m_net = new keep::SafetyNet([this] { return m_T->text(); }, [this] { return m_fbox->text(); },
                                this);
    connect(m_T, &DocumentBox::textChanged, m_net, &keep::SafetyNet::noteEdit);
    // A logout asks first, and may end the editor without closing its window.
    auto keep = [this] { m_net->keepDiscarded(); };
    connect(qApp, &QGuiApplication::commitDataRequest, this, keep, Qt::DirectConnection);
    connect(qApp, &QCoreApplication::aboutToQuit, this, keep);
    new orv::platform::FileDropTarget(
        this, [] { return true; }, [this](const QString& path) { openPath(path); });
}

Form1::~Form1() = default;

void Form1::createElements(QWidget* client) {
    auto* line2 = new orv::platform::Line(client, QStringLiteral("Line2"), 0, 0, 11880, 0,
                                          orv::platform::systemColor(14));

    m_Drive1 = element<orv::panel::DriveList>(client, "Drive1", 120, 360, 2295, 300);
    m_Dir1 = element<orv::panel::DirList>(client, "Dir1", 120, 840, 2295, 1140);
    m_File1 = element<orv::panel::FileList>(client, "File1", 2520, 360, 2775, 1530);
    m_Drive1->setAccessibleName(QStringLiteral("ドライブ"));
    m_Drive1->setAccessibleDescription(QStringLiteral("フォルダーを選ぶドライブの一覧"));
    m_Dir1->setAccessibleName(QStringLiteral("フォルダー"));
    m_Dir1->setAccessibleDescription(
        QStringLiteral("文書を開いたり保存したりするフォルダーの一覧"));
    m_File1->setAccessibleName(QStringLiteral("ファイル一覧"));
    m_File1->setAccessibleDescription(
        QStringLiteral("選んだフォルダーのファイル。選ぶとその名前がファイル名に入ります"));

    auto* nameLabel = element<QLabel>(client, "ファイル名", 5400, 360, 1215, 255,
                                      QStringLiteral("ファイル名(&Z)："));
    m_fbox = element<QLineEdit>(client, "fbox", 6480, 360, 1815, 270);
    nameLabel->setBuddy(m_fbox);
    m_fbox->setAccessibleName(QStringLiteral("ファイル名"));
    m_fbox->setAccessibleDescription(QStringLiteral("開く、または保存する文書のファイル名"));

    auto* command2 =
        element<QPushButton>(client, "Command2", 5520, 720, 735, 375, QStringLiteral("開く"));
    auto* command3 =
        element<QPushButton>(client, "Command3", 6240, 720, 735, 375, QStringLiteral("保存"));
    auto* command4 =
        element<QPushButton>(client, "Command4", 6960, 720, 735, 375, QStringLiteral("新規"));
    auto* command1 =
        element<QPushButton>(client, "Command1", 7680, 720, 735, 375, QStringLiteral("印刷"));

    auto* frame1 = element<QGroupBox>(client, "Frame1", 8520, 240, 2055, 615,
                                      QStringLiteral("フォントサイズ"));
    m_T3 = element<QLineEdit>(frame1, "T3", 120, 240, 615, 270, QStringLiteral("11"));
    auto* command6 =
        element<QPushButton>(frame1, "Command6", 960, 240, 855, 255, QStringLiteral("OK"));
    m_T3->setAccessibleName(QStringLiteral("フォントサイズ"));
    m_T3->setAccessibleDescription(QStringLiteral("文書の文字の大きさ（ポイント）"));

    auto* searchFrame =
        element<QGroupBox>(client, "検索", 8520, 1080, 2055, 975, QStringLiteral("検索"));
    m_T4 = element<QLineEdit>(searchFrame, "T4", 120, 240, 1695, 270);
    auto* command7 =
        element<QPushButton>(searchFrame, "Command7", 120, 600, 615, 255, QStringLiteral("検索"));
    m_z = element<QLabel>(searchFrame, "z", 840, 600, 495, 255);
    m_z->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* label2 =
        element<QLabel>(searchFrame, "Label2", 1320, 600, 615, 255, QStringLiteral("文字目"));
    m_T4->setAccessibleName(QStringLiteral("検索する文字列"));
    m_T4->setAccessibleDescription(QStringLiteral("文書の中で探す文字列"));
    m_z->setAccessibleName(QStringLiteral("検索結果"));
    m_z->setAccessibleDescription(
        QStringLiteral("見つかった文字の位置（何文字目か）。見つからないときは 0"));

    auto* fontFrame =
        element<QGroupBox>(client, "フォント", 5520, 1200, 2895, 975, QStringLiteral("フォント名"));
    m_T2 =
        element<QLineEdit>(fontFrame, "T2", 120, 240, 2655, 270, QStringLiteral("ＭＳ Ｐゴシック"));
    auto* command5 =
        element<QPushButton>(fontFrame, "Command5", 240, 600, 975, 255, QStringLiteral("OK"));
    m_T2->setAccessibleName(QStringLiteral("フォント名"));
    m_T2->setAccessibleDescription(QStringLiteral("文書を表示するフォントの名前"));

    for (QGroupBox* frame : {frame1, searchFrame, fontFrame})
        frame->setStyleSheet(kFrameStyle);

    m_T = element<DocumentBox>(client, "T", 0, 2280, 11850, 5295);
    m_T->setFont(orv::platform::makeFont(kDocumentFont, kDocumentFontSize));
    m_T->setAccessibleName(QStringLiteral("文書"));
    m_T->setAccessibleDescription(QStringLiteral("編集している文書の本文"));

    // Lines and labels lie beneath the other elements.
    label2->lower();
    m_z->lower();
    nameLabel->lower();
    line2->lower();

    setTabOrder(m_T, m_Drive1);
    setTabOrder(m_Drive1, m_Dir1);
    setTabOrder(m_Dir1, m_File1);
    setTabOrder(m_File1, m_fbox);
    setTabOrder(m_fbox, command1);
    setTabOrder(command1, command2);
    setTabOrder(command2, command3);
    setTabOrder(command3, command4);
    setTabOrder(command4, m_T2);
    setTabOrder(m_T2, command5);
    setTabOrder(command5, m_T3);
    setTabOrder(m_T3, command6);
    setTabOrder(command6, m_T4);
    setTabOrder(m_T4, command7);

    orv::panel::connectFolderPanel(m_Drive1, m_Dir1, m_File1, this);
    connect(m_File1, &orv::panel::FileList::clicked, this, &Form1::takeFileName);
    connect(command2, &QPushButton::clicked, this, &Form1::openFromButton);
    connect(command3, &QPushButton::clicked, this, &Form1::save);
    connect(command4, &QPushButton::clicked, this, &Form1::newFile);
    connect(command1, &QPushButton::clicked, this, &Form1::print);
    connect(command5, &QPushButton::clicked, this, &Form1::applyFontName);
    connect(command6, &QPushButton::clicked, this, &Form1::applyFontSize);
    connect(command7, &QPushButton::clicked, this, &Form1::search);
}

void Form1::createMenus() {
    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromUtf8(name));
        menu->menuAction()->setObjectName(QString::fromUtf8(name));
        return menu;
    };
    auto addItem = [this](QMenu* menu, const char* name, const QString& caption,
                          const QKeySequence& shortcut, void (Form1::*command)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromUtf8(name));
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, command);
    };
    auto addSeparator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromUtf8(name));
    };

    QMenu* file = addMenu("ファイル", QStringLiteral("ファイル(&F)"));
    addItem(file, "open", QStringLiteral("ファイルを開く(&O)"), Qt::Key_F2, &Form1::openFromMenu);
    addItem(file, "新規", QStringLiteral("新規作成(&N)"), Qt::Key_Delete, &Form1::newFile);
    addSeparator(file, "haifun");
    addItem(file, "save", QStringLiteral("ファイルの保存(&S)"), Qt::CTRL | Qt::Key_D, &Form1::save);
    addItem(file, "印刷", QStringLiteral("印刷(&P)"), Qt::CTRL | Qt::Key_F, &Form1::print);
    addSeparator(file, "haihun");
    addItem(file, "end", QStringLiteral("カルドリンの終了(&X)"), Qt::Key_F4, &Form1::quit);

    QMenu* edit = addMenu("hyouji", QStringLiteral("編集(&D)"));
    addItem(edit, "cls", QStringLiteral("すべて消す"), Qt::Key_F5, &Form1::clearAll);

    QMenu* help = addMenu("help", QStringLiteral("ヘルプ(&H)"));
    addItem(help, "chuui", QStringLiteral("注意(&C)"), Qt::Key_F1, &Form1::showCaution);
    addItem(help, "use", QStringLiteral("使い方(&U)"), QKeySequence(), &Form1::showUsage);
    addSeparator(help, "po");
    addItem(help, "sapo", QStringLiteral("サポート情報(&J)"), QKeySequence(), &Form1::showSupport);
    addSeparator(help, "you");
    addItem(help, "ver", QStringLiteral("バージョン情報(&V)"), Qt::Key_F3, &Form1::showVersion);
}

void Form1::setPrintOutputFile(const QString& pdfPath) {
    m_printer->setOutputFile(pdfPath);
}

void Form1::closeEvent(QCloseEvent* event) {
    m_net->keepDiscarded();
    finishPrinting();
    event->accept();
}

bool Form1::runFileCommand(const std::function<orv::core::Status()>& command) {
    const orv::core::Status status = [&command] {
        BusyCursor cursor;
        return command();
    }();
    reportIfFailed(status);
    return status.ok();
}

void Form1::replaceKeeping(const std::function<void()>& command) {
    m_net->keepDiscarded();
    command();
    m_net->setClean(document());
}

void Form1::reportIfFailed(const orv::core::Status& status) {
    if (!status)
        orv::platform::reportFailure(this, status.failure());
}

void Form1::openFromButton() {
    open(document::OpenForm::Button);
}

void Form1::openFromMenu() {
    open(document::OpenForm::Menu);
}

void Form1::open(document::OpenForm form) {
    // The document is discarded only when the file has been read; a failed Open keeps it.
    const QString previous = m_net->hasEdits() ? document() : QString();
    if (!runFileCommand([this, form] { return openDocument(*this, form); }))
        return;
    m_net->keepDiscarded(previous);
    m_net->setClean(document());
}

void Form1::openPath(const QString& path) {
    const QFileInfo info(path); // the path's parts; the disk is asked through diskPath()
    const bool folder = orv::textfile::isFolderOnDisk(path);
    if (const orv::core::Status opened = m_Dir1->setPath(folder ? path : info.absolutePath());
        !opened) {
        orv::platform::reportFailure(this, opened.failure());
        return;
    }
    m_Drive1->selectDriveOf(m_Dir1->path());
    if (folder)
        return;
    // As a click on the file and F2 would do.
    const auto listed =
        m_File1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!listed.isEmpty()) {
        m_File1->setCurrentItem(listed.first());
        m_File1->scrollToItem(listed.first());
    }
    m_fbox->setText(info.fileName());
    openFromMenu();
}

void Form1::save() {
    // The text is put together once, for the Save and the safety net alike: an edited
    // document gives a new copy each time it is asked for.
    m_heldDocument = m_T->text();
    if (runFileCommand([this] { return document::saveDocument(*this); }))
        m_net->setSaved(*m_heldDocument);
    m_heldDocument.reset();
}

void Form1::newFile() {
    replaceKeeping([this] { document::newDocument(*this); });
}

void Form1::clearAll() {
    replaceKeeping([this] { orv::editor::document::clearAll(*this); });
}

void Form1::takeFileName() {
    m_fbox->setText(m_File1->fileName());
}

void Form1::applyFontName() {
    QFont font = m_T->font();
    font.setFamily(m_T2->text());
    m_T->setFont(font);
}

void Form1::applyFontSize() {
    bool ok = false;
    const float size = QLocale().toFloat(m_T3->text(), &ok);
    if (!ok) {
        orv::platform::MsgBox(this,
                              QStringLiteral("フォントサイズ「%1」は数ではありません。"
                                             "ポイント数を数字で入力してください（例: 11.25）。")
                                  .arg(m_T3->text()),
                              document::kAppTitle, orv::core::BoxWarning);
        return;
    }
    if (!(size > 0 && size <= kMaxFontSize)) {
        orv::platform::MsgBox(this,
                              QStringLiteral("フォントサイズ「%1」は使えません。"
                                             "0 より大きく %2 以下のポイント数を入力してください。")
                                  .arg(m_T3->text(), QLocale().toString(kMaxFontSize)),
                              document::kAppTitle, orv::core::BoxWarning);
        return;
    }
    QFont font = m_T->font();
    font.setPointSizeF(size);
    m_T->setFont(font);
}

void Form1::search() {
    const QString position = QString::number(document::searchPosition(m_T->buffer(), m_T4->text()));
    m_z->setText(position);
    // A long number does not fit the label's fixed width: the tip shows it whole, and a screen
    // reader, which reads the label by its name, hears it in the name.
    m_z->setToolTip(position + QStringLiteral(" 文字目"));
    m_z->setAccessibleName(QStringLiteral("検索結果 ") + m_z->toolTip());
}

void Form1::print() {
    reportIfFailed(m_printer->print(m_T->text(), m_T->font()));
}

void Form1::showCaution() {
    orv::platform::MsgBox(this, kCautionText, kCautionTitle, orv::core::BoxWarning);
}

void Form1::showUsage() {
    replaceKeeping([this] { replaceDocument(kUsageText); });
}

void Form1::showSupport() {
    replaceKeeping([this] { replaceDocument(kSupportText); });
}

void Form1::showVersion() {
    orv::platform::MsgBox(this,
                          document::kAppTitle + QStringLiteral(" バージョン ") +
                              QStringLiteral(KARDO_VERSION_TEXT),
                          kVersionTitle, orv::core::BoxPlain);
}

void Form1::quit() {
    m_net->keepDiscarded();
    finishPrinting();
    orv::platform::endProgram();
}

void Form1::finishPrinting() {
    reportIfFailed(m_printer->finish());
}

QString Form1::document() const {
    return m_heldDocument ? *m_heldDocument : m_T->text();
}

void Form1::loadDocument(const QString& text) {
    m_T->setText(text);
}

void Form1::replaceDocument(const QString& text) {
    m_T->replaceText(text);
}

void Form1::setDocumentAside() {
    m_T->setAside();
}

void Form1::restoreDocument() {
    m_T->restoreAside();
}

QString Form1::fileName() const {
    return m_fbox->text();
}

void Form1::setFileName(const QString& name) {
    m_fbox->setText(name);
}

QString Form1::folder() const {
    return m_Dir1->path();
}

QString Form1::folderProblem() const {
    return m_Dir1->folderProblem();
}

QString Form1::caption() const {
    return m_caption;
}

void Form1::setCaption(const QString& caption) {
    m_caption = caption;
    // A "[*]" of the file name is text, not the title's modification mark.
    QString title = caption;
    setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    // "読み込み中" and "書き込み中" show while the file is read or written.
    flushWindowSystem();
}

} // namespace orv::editor::window
