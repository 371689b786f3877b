#pragma once

#include <QFont>
#include <QString>

// What the tests that hold the document box against a stock QPlainTextEdit give both boxes.
namespace orv::testsupport {

// The font both boxes are shown in.
inline QFont boxFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSizeF(11.25);
    return font;
}

// The box's text as the stock box holds it: each line end one "\n".
inline QString asParagraphs(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace orv::testsupport
