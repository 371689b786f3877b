#pragma once

#include "common/core/boxstyle.h"
#include "common/core/result.h"

#include <QString>

#include <functional>

class QWidget;

namespace orv::platform {

// The styles the logic asks for, by the same names here.
using orv::core::BoxPlain;
using orv::core::BoxStyle;
using orv::core::BoxWarning;

struct MessageBoxCall {
    QWidget* parent = nullptr;
    QString text;
    QString title;
    int style = BoxPlain;
    QString details; // optional selectable text shown under "詳細", empty for none
};

// Shows a modal message box and returns when the user has dismissed it.
void MsgBox(QWidget* parent, const QString& text, const QString& title, int style,
            const QString& details = {});

// Replaces the boxes (tests): the hook runs in place of the box, at the moment the box would
// be shown, and the box counts as dismissed when it returns. An empty hook restores the boxes.
using MessageBoxHook = std::function<void(const MessageBoxCall&)>;
void setMessageBoxHook(MessageBoxHook hook);

// The text of a failure report: what failed, then the path (native separators) and the reason,
// each on its own line when there is one.
QString failureText(const core::Failure& failure);

// Reports a failure that a command cannot go on from: a style 48 box that names what failed,
// the path (native separators) and the system's reason.
void reportFailure(QWidget* parent, const core::Failure& failure, const QString& details = {});

} // namespace orv::platform
