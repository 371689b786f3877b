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

    QLabel* m_picIcon = nullptr;
    QLabel* m_lblTitle = nullptr;
    QLabel* m_lblVersion = nullptr;
    QLabel* m_label1 = nullptr;
    QPlainTextEdit* m_text1 = nullptr;
    QPushButton* m_cmdOK = nullptr;
};

} // namespace orv::player::about
