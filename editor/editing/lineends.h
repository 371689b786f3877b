#pragma once

#include <QString>
#include <QStringView>

namespace orv::editor::editing {

// The text as other programs and a screen reader take it: each CR LF and lone CR as an LF.
QString lineEndsAsLf(QString text);

// Text from another program (or from the clipboard, which carries line ends as LF) takes the
// document's own line end: each CR LF, lone CR, lone LF and Unicode line or paragraph separator
// becomes CR LF, so that the lines the user sees are lines of the saved file. Text moved inside
// the box does not come through here and keeps its line ends as they are.
QString lineEndsAsCrLf(QStringView text);

} // namespace orv::editor::editing
