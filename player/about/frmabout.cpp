#include "player/about/frmabout.h"

#include "common/platform/elementtable.h"
#include "common/platform/geometry.h"
#include "common/platform/taskbar.h"
#include "player/about/elements.h"
#include "player/about/version.h"
#include "player/resources/programicon.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace orv::player::about {

namespace {

const QString kFont = QStringLiteral("ＭＳ Ｐゴシック");

} // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    // A window of its own, with a close box only: not a dialog or a tool window, which the
    // window system would tie to the program's other windows (transient for them), although
    // the box outlives the main window. It stays out of the task bar by its state instead.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // Closing the main window leaves an open box, and the program, running.
    setAttribute(Qt::WA_QuitOnClose, true);
    setWindowIcon(resources::programIcon());
    setModal(false);
    platform::setClientSizeTwips(this, this, 5730, 2775, true);

    const platform::Elements made = platform::createElements(
        this, kElements, [](const platform::Element&, QWidget*) { return nullptr; });
    m_cmdOK = made.get<QPushButton>("cmdOK");
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::reject);

    m_picIcon = made.get<QLabel>("picIcon");
    m_picIcon->setPixmap(resources::programPixmap());
    m_picIcon->adjustSize(); // the picture's size

    m_lblTitle = made.get<QLabel>("lblTitle");
    m_lblTitle->setFont(platform::makeFont(kFont, 14.25, 700));
    platform::setColors(m_lblTitle, QColor(0, 0, 0));

    m_lblVersion = made.get<QLabel>("lblVersion");
    m_lblVersion->setFont(platform::makeFont(kFont, 11.25));

    m_Text1 = made.get<QPlainTextEdit>("Text1");
    m_Text1->setReadOnly(true);
    m_Text1->setFrameShape(QFrame::NoFrame);
    platform::setColors(m_Text1, QColor(), platform::systemColor(0));

    m_Label1 = made.get<QLabel>("Label1");
    m_Label1->setFont(platform::makeFont(kFont, 12));
    m_Label1->adjustSize();

    load();

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(),
                                        screen->availableGeometry()));
    }
    m_cmdOK->setFocus();
    platform::keepOutOfTaskBar(this);
}

void frmAbout::load() {
    const QString title = QString::fromUtf8(build::kAppTitle);
    setWindowTitle(title + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
    m_lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ ") + QString::number(build::kVersionMajor) +
                          QLatin1Char('.') + QString::number(build::kVersionMinor) +
                          QLatin1Char('.') + QString::number(build::kVersionRevision));
    m_lblVersion->adjustSize();
    m_lblTitle->setText(title);
    m_lblTitle->adjustSize();
}

} // namespace orv::player::about
