#include "platform/messagebox.h"

#include <QDir>
#include <QMessageBox>

#include <utility>

namespace orv::ui {

namespace {

MessageBoxHook& hook() {
    static MessageBoxHook h;
    return h;
}

QMessageBox::Icon iconOf(int style) {
    switch (style & 0x70) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case BoxWarning:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

void MsgBox(QWidget* parent, const QString& text, const QString& title, int style,
            const QString& details) {
    if (hook()) {
        hook()(MessageBoxCall{parent, text, title, style, details});
        return;
    }
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("orvMessageBox"));
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(style));
    box.setStandardButtons(QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.exec();
}

void setMessageBoxHook(MessageBoxHook h) {
    hook() = std::move(h);
}

QString failureText(const Failure& failure) {
    QString text = failure.what;
    if (!failure.path.isEmpty())
        text += QStringLiteral("\n\n場所：") + QDir::toNativeSeparators(failure.path);
    if (!failure.reason.isEmpty())
        text += (failure.path.isEmpty() ? QStringLiteral("\n\n") : QStringLiteral("\n")) +
                QStringLiteral("理由：") + failure.reason;
    return text;
}

void reportFailure(QWidget* parent, const Failure& failure, const QString& details) {
    MsgBox(parent, failureText(failure), QStringLiteral("エラー"), BoxWarning, details);
}

} // namespace orv::ui
