#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv::player::about {

// The player's information window: title, version and a notice. Modeless and owned by no
// window; OK, Escape anywhere in it and its close box unload it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

private:
    void load();

    // The elements, each named m_ and its name in the element table (elements.h).
    QLabel* m_picIcon = nullptr;       // the program's icon
    QLabel* m_lblTitle = nullptr;      // the program's title
    QLabel* m_lblVersion = nullptr;    // its version
    QLabel* m_Label1 = nullptr;        // the program's name beside the version
    QPlainTextEdit* m_Text1 = nullptr; // the notice
    QPushButton* m_cmdOK = nullptr;    // closes the box
};

} // namespace orv::player::about
