/*
 * Builds the editor's main window from the element table and connects its buttons and menu items
 * to the document operations, which read and change the window through the DocumentHost overrides.
 * A command that discards the text first has the safety net (m_net) keep it, and afterwards tells
 * the net which text now counts as unchanged. Save reports back by another path: writeDocument
 * leaves a digest in members, which save() hands to the net once the whole operation has
 * succeeded. m_ending marks an ending that can no longer be refused, and closeEvent and the net's
 * notices behave differently once it is set.
 */
#include "editor/window/form1.h"

#include "common/keep/keptcopy.h"
#include "common/panel/folderpanel.h"
#include "common/platform/elementtable.h"
#include "common/platform/filedrop.h"
#include "common/platform/geometry.h"
#include "common/platform/line.h"
#include "common/platform/lineboxes.h"
#include "common/platform/messagebox.h"
#include "common/platform/program.h"
#include "common/textfile/diskpath.h"
#include "editor/document/encodingnotice.h"
#include "editor/document/search.h"
#include "editor/keep/safetynet.h"
#include "editor/version.h"
#include "editor/window/answering.h"
#include "editor/window/documentbox.h"
#include "editor/window/documentprinter.h"
#include "editor/window/elements.h"
#include "editor/window/windowsystem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <optional>
#include <system_error>
#include <thread>

namespace orv::editor::window {

namespace {

// The full-width letters belong to the family name by which the font is looked up, so they must
// not be turned into plain ASCII.
const QString kDocumentFont = QStringLiteral("ＭＳ ゴシック");
constexpr double kDocumentFontSize = 11.25;
const QString kWindowFont = QStringLiteral("ＭＳ Ｐゴシック");
constexpr double kWindowFontSize = 9;

const QString kCautionText = QStringLiteral("doc形式は、書けますが読みこめません。");
const QString kCautionTitle = QStringLiteral("注意!");
// This text and kSupportText are put into the document box in place of the document, while
// kCautionText is shown in a message box.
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

// The order matters: the elements must exist before the caption, the focus and the safety net are
// set up, because the net's callbacks read m_T and m_fbox. The printer is made in the initialiser
// list, so it is there before any command can run.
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
    // The same kClientSize goes into the exported element table (exportelements.cpp), so the tools
    // and the window work with one size.
    orv::platform::setClientSizeTwips(this, client, kClientSize.width, kClientSize.height, false);
    // No value is cut, and a long one rests.
    orv::platform::prepareLineBoxes(this);
    move(0, 0);

    setCaption(document::kStartCaption);
    m_T->setFocus();

    // Keeps what the commands discard, and the changed document while it is open.
    m_net = new keep::SafetyNet([this] { return m_T->text(); }, [this] { return m_fbox->text(); },
                                this);
    // The unsaved copy from a snapshot of the document, compared and written on a thread.
    m_net->setSnapshots([this]() -> keep::SafetyNet::Snapshot {
        return std::make_shared<document::LineBufferText>(m_T->buffer().snapshot());
    });
    // A discarded text is kept from a snapshot too, written on a thread while the window
    // answers.
    m_net->setWaiting([this](const std::function<orv::core::Status()>& work) {
        return runAnswering(this, work);
    });
    connect(m_T, &DocumentBox::textChanged, m_net, &keep::SafetyNet::noteEdit);
    connect(m_net, &keep::SafetyNet::noticed, this, [this](const QString& text) {
        // Once the editor is ending, a box would wait for an answer that may never come and hold
        // up the end.
        if (!m_ending) // said on standard error as well
            orv::platform::MsgBox(this, text, document::kAppTitle, orv::core::BoxWarning);
    });
    // A logout asks first, and may end the editor without closing its window.
    auto keep = [this] { m_net->keepDiscarded(); };
    // The direct connection makes the copy before the signal returns. A queued call could come too
    // late, when the session has already gone on to end the program.
    connect(qApp, &QGuiApplication::commitDataRequest, this, keep, Qt::DirectConnection);
    // keepDiscarded can run more than once in one ending, since endSession and closeEvent call it
    // as well.
    connect(qApp, &QCoreApplication::aboutToQuit, this, keep);
    new orv::platform::FileDropTarget(
        this, [] { return true; }, [this](const QString& path) { openPath(path); });
    orv::platform::useOriginalsFolder(this, keep::stateFolder() + QStringLiteral("/inplace"));
}

// Defined here and not in the header, because the unique_ptr needs the complete DocumentPrinter to
// delete it and the header only declares that class.
Form1::~Form1() = default;

// The table decides which elements exist; this method supplies the widgets that need a class of
// their own, then looks elements up by their table names to fill the members. A name changed in
// the table must be changed here too.
void Form1::createElements(QWidget* client) {
    const platform::Elements made = platform::createElements(
        client, kElements, [](const platform::Element& row, QWidget* parent) -> QWidget* {
            if (QWidget* list = panel::makeFolderPanelElement(row.name, parent))
                return list;
            // Whatever the folder panel does not recognise becomes a document box, so another kind
            // of special row in the table needs its own branch before this line.
            return new DocumentBox(parent); // T
        });
    made.get<platform::Line>("Line2")->setColor(platform::systemColor(14));
    m_Drive1 = made.get<panel::DriveList>("Drive1");
    m_Dir1 = made.get<panel::DirList>("Dir1");
    m_File1 = made.get<panel::FileList>("File1");
    m_fbox = made.get<QLineEdit>("fbox");
    made.get<QLabel>("ファイル名")->setBuddy(m_fbox);
    m_T3 = made.get<QLineEdit>("T3");
    m_T4 = made.get<QLineEdit>("T4");
    m_z = made.get<QLabel>("z");
    m_z->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_T2 = made.get<QLineEdit>("T2");
    for (const char* frame : {"Frame1", "検索", "フォント"})
        made.get<QGroupBox>(frame)->setStyleSheet(kFrameStyle);
    m_T = made.get<DocumentBox>("T");
    m_T->setFont(platform::makeFont(kDocumentFont, kDocumentFontSize));

    orv::panel::connectFolderPanel(m_Drive1, m_Dir1, m_File1, this);
    connect(m_File1, &orv::panel::FileList::clicked, this, &Form1::takeFileName);
    // `made` is captured by reference, which holds only because the lambda is used up inside this
    // method; the connections themselves store just the button, the window and the command.
    const auto clicked = [&made, this](const char* button, void (Form1::*command)()) {
        connect(made.get<QPushButton>(button), &QPushButton::clicked, this, command);
    };
    clicked("Command2", &Form1::openFromButton);
    clicked("Command3", &Form1::save);
    clicked("Command4", &Form1::newFile);
    clicked("Command1", &Form1::print);
    clicked("Command5", &Form1::applyFontName);
    clicked("Command6", &Form1::applyFontSize);
    clicked("Command7", &Form1::search);
}

void Form1::createMenus() {
    // The menu and its action get the same object name, so the menu can be found by either.
    auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromUtf8(name));
        menu->menuAction()->setObjectName(QString::fromUtf8(name));
        return menu;
    };
    // An empty QKeySequence, as the usage and support items pass, leaves the item without a
    // shortcut.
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

// The box names the paths that moveLeftCopies returns, one to a line, so the user sees where the
// texts lie after the move. With nothing left behind, the start stays silent.
void Form1::tellWhereLeftTextsAre() {
    const QStringList left = m_net->moveLeftCopies();
    if (left.isEmpty())
        return;
    QStringList shown;
    for (const QString& path : left)
        shown << QStringLiteral("「%1」").arg(QDir::toNativeSeparators(path));
    orv::platform::MsgBox(this,
                          QStringLiteral("前回、カルドリンが正しく終了しなかったため、編集中だった"
                                         "文書が残っていました。その文書は次の場所にあります。\n") +
                              shown.join(QLatin1Char('\n')),
                          document::kAppTitle, orv::core::BoxWarning);
}

void Form1::endSession() {
    // Set before the copy is made, so that a notice from the net opens no box and a close event
    // that follows cannot be refused.
    m_ending = true;
    m_net->keepDiscarded();
    finishPrinting();
    orv::platform::endProgram();
}

// An ordinary close can be refused: if the copy fails, the event is ignored and the window stays
// open with its text. During an ending that is already decided the copy is only attempted, and the
// close goes on whatever comes of it.
void Form1::closeEvent(QCloseEvent* event) {
    if (m_ending) {
        m_net->keepDiscarded();
    } else if (!keepBeforeDiscarding(keep::SafetyNet::Discard::End)) {
        event->ignore();
        return;
    }
    finishPrinting();
    event->accept();
}

bool Form1::runFileCommand(const std::function<orv::core::Status()>& command) {
    // The inner lambda ends the life of the wait cursor, so a failure box opens with the normal
    // cursor.
    const orv::core::Status status = [&command] {
        BusyCursor cursor;
        return command();
    }();
    reportIfFailed(status);
    return status.ok();
}

void Form1::replaceKeeping(keep::SafetyNet::Discard kind, const std::function<void()>& command) {
    if (!keepBeforeDiscarding(kind))
        return;
    command();
    // The new text is the program's own. Marking it clean keeps it from being treated as the
    // user's edit when the next command discards it.
    m_net->setClean(document());
}

// False means that the command must stop and that the user has already been told why, so callers
// report nothing more. Whether a repeated command may pass without a copy is decided by the net;
// nothing about it is remembered here.
bool Form1::keepBeforeDiscarding(keep::SafetyNet::Discard kind) {
    const orv::core::Status kept = m_net->keepBeforeDiscarding(kind);
    if (!kept)
        reportNotKept(kept.failure());
    return kept.ok();
}

// The message promises that repeating the same operation goes on without a copy, so its wording
// must stay in step with the net's rule for a repeated command.
void Form1::reportNotKept(const orv::core::Failure& failure) {
    orv::platform::MsgBox(
        this,
        orv::platform::failureText(failure) +
            QStringLiteral("\n\n文書を残すには、保存してください。もう一度同じ操作を"
                           "すると、控えを残さずに続けます。"),
        QStringLiteral("エラー"), orv::core::BoxWarning);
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

// There are three outcomes: the copy could not be kept, which gets its own message; the file could
// not be opened, which is reported as an ordinary failure; or the file is loaded and becomes the
// clean text. The old text is captured before openDocument starts, so the copy does not depend on
// what the box holds by the time the callback runs.
void Form1::open(document::OpenForm form) {
    // The document is discarded only when the file has been read and the document's copy
    // kept; a failed Open keeps it.
    const keep::SafetyNet::Snapshot previous =
        m_net->hasEdits() ? std::make_shared<document::LineBufferText>(m_T->buffer().snapshot())
                          : nullptr;
    // Set only by the callback, to tell a failed copy from a failed read, since both can come back
    // as a failed status.
    std::optional<orv::core::Failure> notKept;
    const orv::core::Status opened = [&] {
        BusyCursor cursor;
        return openDocument(*this, form, [&]() -> orv::core::Status {
            orv::core::Status kept =
                previous ? m_net->keepBeforeDiscarding(keep::SafetyNet::Discard::Open, previous)
                         : m_net->keepBeforeDiscarding(keep::SafetyNet::Discard::Open, QString());
            if (!kept)
                notKept = kept.failure();
            return kept;
        });
    }();
    // Tested before the general report, so that one failure does not bring up two boxes.
    if (notKept) {
        reportNotKept(*notKept);
        return;
    }
    reportIfFailed(opened);
    if (!opened)
        return;
    m_net->setClean(document());
    // The notice is looked up for the file now named by the panel and the name box, and an empty
    // text means that there is nothing to tell.
    if (const QString notice =
            document::encodingNotice(document::documentPath(folder(), fileName()));
        !notice.isEmpty())
        orv::platform::MsgBox(this, notice, document::kUtf8NoticeTitle, orv::core::BoxPlain);
}

// For /home/a/x.txt the panel goes to /home/a and x.txt is opened; for the folder /home/a the
// panel goes there and nothing is opened. If the folder cannot be opened, the method stops before
// it touches the name box or the document.
void Form1::openPath(const QString& path) {
    const QFileInfo info(path); // the path's parts; the disk is asked through diskPath()
    const bool folder = orv::textfile::isFolderOnDisk(path);
    if (const orv::core::Status opened = m_Dir1->setPath(folder ? path : info.absolutePath());
        !opened) {
        orv::platform::reportFailure(this, opened.failure());
        return;
    }
    // The drive is taken from the path that the folder list now holds, so this has to follow
    // setPath.
    m_Drive1->selectDriveOf(m_Dir1->path());
    if (folder)
        return;
    // As a click on the file and F2 would do.
    const auto listed =
        m_File1->findItems(info.fileName(), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A file that the list does not show is opened all the same; the selection only lets the panel
    // match what is opened.
    if (!listed.isEmpty()) {
        m_File1->setCurrentItem(listed.first());
        m_File1->scrollToItem(listed.first());
    }
    m_fbox->setText(info.fileName());
    openFromMenu();
}

// The result of the write arrives through members: saveDocument calls writeDocument on this
// window, which fills m_savedDigest, m_savedWhole and m_savedText. The net hears of the Save only
// if the whole operation succeeded and a digest was taken.
void Form1::save() {
    // Cleared first, so that a Save which never gets as far as writing cannot pass on an older
    // digest.
    m_savedDigest.reset();
    if (runFileCommand([this] { return document::saveDocument(*this); }) && m_savedDigest) {
        // A Save that turned characters into '?': the net keeps the exact text, which the
        // document box still holds as it was written.
        if (m_savedWhole)
            m_net->setSaved(*m_savedDigest);
        else
            m_net->setSaved(m_savedText, *m_savedDigest);
    }
    // m_savedText can hold a snapshot of the whole document, so it is released as soon as the net
    // has been told.
    m_savedDigest.reset();
    m_savedText.reset();
}

void Form1::newFile() {
    replaceKeeping(keep::SafetyNet::Discard::New, [this] { document::newDocument(*this); });
}

void Form1::clearAll() {
    replaceKeeping(keep::SafetyNet::Discard::ClearAll,
                   [this] { orv::editor::document::clearAll(*this); });
}

void Form1::takeFileName() {
    m_fbox->setText(m_File1->fileName());
}

// Changes a copy of the current font, so the size stays as it was. An unknown family is not
// refused: Qt then shows the nearest font it can find.
void Form1::applyFontName() {
    QFont font = m_T->font();
    font.setFamily(m_T2->text());
    m_T->setFont(font);
}

void Form1::applyFontSize() {
    bool ok = false;
    // The number is read by the rules of the default locale, so where that locale uses a decimal
    // comma, 11,25 is the form it takes.
    const float size = QLocale().toFloat(m_T3->text(), &ok);
    if (!ok) {
        orv::platform::MsgBox(this,
                              QStringLiteral("フォントサイズ「%1」は数ではありません。"
                                             "ポイント数を数字で入力してください（例: 11.25）。")
                                  .arg(m_T3->text()),
                              document::kAppTitle, orv::core::BoxWarning);
        return;
    }
    // 0 is refused and 2048 accepted. The test is written as a negated range so that NaN, which
    // compares false with both bounds, is refused as well.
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

// The result goes only to the label; the cursor and the selection in the document stay where they
// are.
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

// The usage text takes the place of the document, so this help command needs the same protection
// as New: if the copy fails, the document stays.
void Form1::showUsage() {
    replaceKeeping(keep::SafetyNet::Discard::Replace, [this] { replaceDocument(kUsageText); });
}

void Form1::showSupport() {
    replaceKeeping(keep::SafetyNet::Discard::Replace, [this] { replaceDocument(kSupportText); });
}

void Form1::showVersion() {
    orv::platform::MsgBox(this,
                          document::kAppTitle + QStringLiteral(" バージョン ") +
                              QStringLiteral(KARDO_VERSION_TEXT),
                          kVersionTitle, orv::core::BoxPlain);
}

// m_ending is set only after the copy has succeeded or been waived, because a refused Quit must
// leave the editor working as before. From then on, a close event during endProgram does not ask
// again.
void Form1::quit() {
    if (!keepBeforeDiscarding(keep::SafetyNet::Discard::End))
        return;
    m_ending = true;
    finishPrinting();
    orv::platform::endProgram();
}

// The endings call this once they can no longer be refused, so that a failure of the print job is
// still reported before the program goes.
void Form1::finishPrinting() {
    reportIfFailed(m_printer->finish());
}

QString Form1::document() const {
    return m_T->text();
}

void Form1::loadDocument(const QString& text, std::shared_ptr<const textfile::KeptBytes> kept,
                         document::LineScan* lines) {
    m_T->setText(text, std::move(kept), lines);
}

orv::core::Status Form1::writeDocument(const QString& path) {
    // Written from a snapshot on a thread while the window answers and takes no input; the
    // safety net learns the text by its digest, taken on a thread of its own while the file is
    // written, from a snapshot of its own (a snapshot's line cache is not shared).
    const auto text = std::make_shared<document::LineBufferText>(m_T->buffer().snapshot());
    const document::LineBufferText same(m_T->buffer().snapshot());
    std::optional<keep::TextDigest> digest;
    bool whole = true;
    // The work uses this method's locals by reference, so they must outlive it; runAnswering
    // returns only with the work's status, when the work is done.
    const orv::core::Status written = runAnswering(this, [&] {
        std::optional<keep::TextDigest> taken;
        const auto learn = [&] { taken = keep::TextDigest::of(same); };
        std::thread learning;
        try {
            learning = std::thread(learn);
        } catch (const std::system_error&) {
            // No thread to spare: the text is learnt after the write.
        }
        orv::core::Status status = textfile::WriteTextFile(path, *text, {true, &whole});
        // The join must come before `taken` is read, as the other thread writes it, and before
        // `learning` goes out of scope, since destroying a joinable std::thread terminates the
        // program. Without a thread, the digest is taken here, and only if the write succeeded.
        if (learning.joinable())
            learning.join();
        else if (status)
            learn();
        // A failed write leaves the digest empty, so the net never takes the text for saved.
        if (status)
            digest = taken;
        return status;
    });
    // The members are set here, after the work has ended, and not from inside it, so they need no
    // lock.
    m_savedDigest = digest;
    m_savedWhole = whole;
    m_savedText = whole ? nullptr : text;
    return written;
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

// Returns the caption as it was given, not windowTitle(), in which a "[*]" has been doubled.
QString Form1::caption() const {
    return m_caption;
}

void Form1::setCaption(const QString& caption) {
    m_caption = caption;
    // A "[*]" of the file name is text, not the title's modification mark.
    QString title = caption;
    // Qt shows a doubled mark as one literal "[*]": the caption a[*].txt becomes the title
    // a[*][*].txt and is displayed as a[*].txt.
    setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
    // "読み込み中" and "書き込み中" show while the file is read or written.
    flushWindowSystem();
}

} // namespace orv::editor::window
