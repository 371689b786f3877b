#pragma once

#include "player/testrun/testhost.h"

#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace orv::panel {
class DirList;
class DriveList;
class FileList;
} // namespace orv::panel

namespace orv::platform {
class Line;
} // namespace orv::platform

namespace orv::player::about {
class frmAbout;
} // namespace orv::player::about

namespace orv::player::window {

class HiddenField;

// The player's main window: the folder browser panel, the quiz's title and author, the
// question and the answer, and the two hidden fields of the test state. It binds its elements
// to the test run and holds no rules of its own.
class Form1 : public QMainWindow, private testrun::TestHost {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // A quiz file given on the command line or dropped on the window: the panel opens its
    // folder and the file is selected and loaded as a click on it loads it. A folder is only
    // opened in the panel. Failures are reported as the panel and the load report them.
    void openPath(const QString& path);

private slots:
    void loadQuiz();
    void start();
    void answer();
    void startEditor();
    void showAbout();
    void quit();

private:
    void createMenu();
    void createElements();
    void switchToAnswering();

    // testrun::TestHost
    QStringView quizText() const override;
    void setQuizText(const QString& text) override;
    const quiz::QuizIndex& quizIndex() const override;
    void setQuizIndex(quiz::QuizIndex index) override;
    QString reportText() const override;
    void setReportText(const QString& text) override;
    void appendToReport(QStringView piece) override;
    qint64 questionNumber() const override;
    void setQuestionNumber(qint64 n) override;
    QString title() const override;
    void setTitle(const QString& text) override;
    QString author() const override;
    void setAuthor(const QString& text) override;
    void setQuestion(QStringView text) override;
    QString typedAnswer() const override;
    void setTypedAnswer(const QString& text) override;
    QString folderPath() const override;
    QString selectedFileName() const override;
    QString folderProblem() const override;
    void showMessage(const QString& text, const QString& title, int style) override;
    void showFailure(const core::Failure& failure, const QString& details) override;
    void endProgram() override;

    // The elements the window reads or changes, each named m_ and its name in the element
    // table (elements.h); the table holds the others.
    QLabel* m_Label1 = nullptr;           // "ファイル名：" above the panel
    panel::DriveList* m_Drive1 = nullptr; // the folder panel: drives,
    panel::DirList* m_Dir1 = nullptr;     // folders,
    panel::FileList* m_File1 = nullptr;   // and the open folder's quiz files
    QLabel* m_Label2 = nullptr;           // "テスト情報" above the title
    platform::Line* m_Line2 = nullptr;    // the line below the panel
    platform::Line* m_Line3 = nullptr;    // the line above End
    QLineEdit* m_Text2 = nullptr;         // the quiz's title
    QLineEdit* m_Text3 = nullptr;         // the quiz's author
    QPushButton* m_Command2 = nullptr;    // Start
    QPushButton* m_Command3 = nullptr;    // End
    QLabel* m_Label3 = nullptr;           // the question number
    QLabel* m_Label4 = nullptr;           // "問目" after the number
    QPlainTextEdit* m_Text4 = nullptr;    // the question
    QLineEdit* m_Text5 = nullptr;         // the typed answer
    QPushButton* m_Command4 = nullptr;    // Answer
    HiddenField* m_Text6 = nullptr;       // the quiz text
    HiddenField* m_Text7 = nullptr;       // the grade report so far
    quiz::QuizIndex m_quizIndex;          // of the text in Text6

    QPointer<about::frmAbout> m_about;
};

} // namespace orv::player::window
