#include "player/about/frmabout.h"

#include "common/platform/geometry.h"
#include "common/platform/taskbar.h"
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

const QString kNotice = QStringLiteral("orvello 問題ファイルで学ぶテストプレーヤー\n"
                                       "(C) 2026 orvello プロジェクト\n"
                                       "\n"
                                       "成績表は問題ファイルの横に書き出します。");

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

    m_cmdOK =
        platform::element<QPushButton>(this, "cmdOK", 4245, 2400, 1380, 345, QStringLiteral("OK"));
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::reject);

    m_picIcon = platform::element<QLabel>(this, "picIcon", 240, 120, 540, 540);
    m_picIcon->setPixmap(resources::programPixmap());
    m_picIcon->adjustSize(); // the picture's size
    m_picIcon->setAccessibleName(QStringLiteral("orvello のアイコン"));

    m_lblTitle = platform::element<QLabel>(this, "lblTitle", 1080, 120, 2520, 285);
    m_lblTitle->setFont(platform::makeFont(kFont, 14.25, 700));
    platform::setColors(m_lblTitle, QColor(0, 0, 0));

    m_lblVersion = platform::element<QLabel>(this, "lblVersion", 1080, 480, 810, 225);
    m_lblVersion->setFont(platform::makeFont(kFont, 11.25));

    m_text1 = platform::element<QPlainTextEdit>(this, "Text1", 1080, 960, 4335, 1335);
    m_text1->setPlainText(kNotice);
    m_text1->setReadOnly(true);
    m_text1->setFrameShape(QFrame::NoFrame);
    platform::setColors(m_text1, QColor(), platform::systemColor(0));
    m_text1->setAccessibleName(QStringLiteral("著作権表示"));
    m_text1->setAccessibleDescription(QStringLiteral("このプログラムについてのお知らせです"));

    m_label1 =
        platform::element<QLabel>(this, "Label1", 3480, 480, 870, 240, QStringLiteral("orvello"));
    m_label1->setFont(platform::makeFont(kFont, 12));
    m_label1->adjustSize();

    // OK first; Tab moves on to the notice only.
    QWidget::setTabOrder(m_cmdOK, m_text1);
    for (QLabel* l : {m_picIcon, m_lblTitle, m_lblVersion, m_label1}) {
        l->lower();
    }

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
