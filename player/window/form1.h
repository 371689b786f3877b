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
    void arrangeTabOrder();
    void switchToAnswering();

    // testrun::TestHost
    QString quizText() const override;
    void setQuizText(const QString& text) override;
    const quiz::QuizIndex& quizIndex() const override;
    void setQuizIndex(quiz::QuizIndex index) override;
    QString reportText() const override;
    void setReportText(const QString& text) override;
    QString questionNumber() const override;
    void setQuestionNumber(const QString& text) override;
    QString title() const override;
    void setTitle(const QString& text) override;
    QString author() const override;
    void setAuthor(const QString& text) override;
    void setQuestion(const QString& text) override;
    QString typedAnswer() const override;
    void setTypedAnswer(const QString& text) override;
    QString folderPath() const override;
    QString selectedFileName() const override;
    QString folderProblem() const override;
    void showMessage(const QString& text, const QString& title, int style) override;
    void showFailure(const core::Failure& failure, const QString& details) override;
    void endProgram() override;

    QLabel* m_label1 = nullptr;
    panel::DriveList* m_drive1 = nullptr;
    panel::DirList* m_dir1 = nullptr;
    panel::FileList* m_file1 = nullptr;
    platform::Line* m_line1 = nullptr;
    platform::Line* m_line2 = nullptr;
    QLabel* m_label2 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QPushButton* m_command2 = nullptr;
    platform::Line* m_line3 = nullptr;
    QPushButton* m_command3 = nullptr;
    QLabel* m_label3 = nullptr;
    QLabel* m_label4 = nullptr;
    QPlainTextEdit* m_text4 = nullptr;
    QLineEdit* m_text5 = nullptr;
    QPushButton* m_command4 = nullptr;
    HiddenField* m_text6 = nullptr;
    HiddenField* m_text7 = nullptr;
    quiz::QuizIndex m_quizIndex; // of the text in Text6

    QPointer<about::frmAbout> m_about;
};

} // namespace orv::player::window
