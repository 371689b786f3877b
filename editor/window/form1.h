#pragma once

#include "editor/document/document.h"
#include "editor/keep/keeprules.h"
#include "editor/keep/safetynet.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace orv::panel {
class DriveList;
class DirList;
class FileList;
} // namespace orv::panel

namespace orv::editor::window {

class DocumentBox;
class DocumentPrinter;

// The editor's only window: the document box, the folder browser panel with the file name
// box, the buttons, the font name, font size and search groups, and the menus. It binds the
// elements to the document operations and holds no rules of its own.
class Form1 : public QMainWindow, private document::DocumentHost {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // A file given on the command line or dropped on the window: the panel opens its folder,
    // its name goes into the file name box and it is opened as F2 opens it. A folder is only
    // opened in the panel. Failures are reported as the panel and Open report them.
    void openPath(const QString& path);

    // Tests: Print writes its print document into a PDF file at the path instead of sending it
    // to the default printer.
    void setPrintOutputFile(const QString& pdfPath);

    // At start: tells the user once where the texts are that editors which did not end
    // normally left (moved among the discarded texts).
    void tellWhereLeftTextsAre();

    // Ends the editor as the end of the session does (SIGTERM, SIGHUP): nobody is asked, the
    // changed document is kept as far as it can be, and what could not be kept is said on
    // standard error.
    void endSession();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createElements(QWidget* client);
    void createMenus();

    // Commands.
    void openFromButton();
    void openFromMenu();
    void save();
    void newFile();
    void clearAll();
    void takeFileName();
    void applyFontName();
    void applyFontSize();
    void search();
    void print();
    void showCaution();
    void showUsage();
    void showSupport();
    void showVersion();
    void quit();

    void open(document::OpenForm form);
    // Runs Open or Save under the wait cursor, then reports a failure; tells whether it worked.
    bool runFileCommand(const std::function<orv::core::Status()>& command);
    // Runs a command that replaces the document with a text of the program's, after the
    // safety net has kept the document if it was changed; a copy that could not be kept stops
    // it (keepBeforeDiscarding).
    void replaceKeeping(keep::SafetyNet::Discard kind, const std::function<void()>& command);
    // Whether the user's command may discard the document: its copy is kept, or the user has
    // been told that it could not be and gives the command again.
    bool keepBeforeDiscarding(keep::SafetyNet::Discard kind);
    void reportNotKept(const orv::core::Failure& failure);
    void reportIfFailed(const orv::core::Status& status);
    void finishPrinting();

    // DocumentHost
    QString document() const override;
    void loadDocument(const QString& text, std::shared_ptr<const textfile::KeptBytes> kept,
                      document::LineScan* lines) override;
    orv::core::Status writeDocument(const QString& path) override;
    void replaceDocument(const QString& text) override;
    void setDocumentAside() override;
    void restoreDocument() override;
    QString fileName() const override;
    void setFileName(const QString& name) override;
    QString folder() const override;
    QString folderProblem() const override;
    QString caption() const override;
    void setCaption(const QString& caption) override;

    // The elements the commands read or change, each named m_ and its name in the element
    // table (elements.h); the table holds the others.
    DocumentBox* m_T = nullptr;                // the document
    orv::panel::DriveList* m_Drive1 = nullptr; // the folder panel: drives,
    orv::panel::DirList* m_Dir1 = nullptr;     // folders,
    orv::panel::FileList* m_File1 = nullptr;   // and the open folder's files
    QLineEdit* m_fbox = nullptr;               // the file name to open or save
    QLineEdit* m_T2 = nullptr;                 // the font name for the document
    QLineEdit* m_T3 = nullptr;                 // the font size for the document, in points
    QLineEdit* m_T4 = nullptr;                 // the text to search for
    QLabel* m_z = nullptr;                     // where the search found it (0: not found)
    QString m_caption;
    // The digest of the text that the running Save wrote, for the safety net.
    std::optional<keep::TextDigest> m_savedDigest;
    bool m_savedWhole = true;              // no character of the saved text became '?'
    keep::SafetyNet::Snapshot m_savedText; // the text it wrote, when one became '?'
    std::unique_ptr<DocumentPrinter> m_printer;
    keep::SafetyNet* m_net = nullptr;
    // The editor is ending without asking anybody (Quit after its copy, the session's end).
    bool m_ending = false;
};

} // namespace orv::editor::window
