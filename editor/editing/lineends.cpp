/*
 * Rewrites line ends in both directions, to LF for text going out and to CR LF for text coming in.
 */
#include "editor/editing/lineends.h"

namespace orv::editor::editing {

QString lineEndsAsLf(QString text) {
    // Pairs go first: if lone CRs were replaced before them, each CR LF would become two LFs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QString lineEndsAsCrLf(QStringView text) {
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // Skips the LF of a pair, which would otherwise add a second line end.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += QStringLiteral("\r\n");
        } else if (c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            out += QStringLiteral("\r\n");
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace orv::editor::editing
