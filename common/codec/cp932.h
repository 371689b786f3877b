#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 932 (Shift_JIS as Windows defines it), driven by a generated table.
namespace orv::cp932 {

// Decodes bytes. Bytes that form no character decode each into a private-use character
// that encode() turns back into that byte, so nothing is lost.
QString decode(QByteArrayView bytes);

// Encodes text. A code point that the code page cannot represent becomes one '?'.
QByteArray encode(QStringView text);

} // namespace orv::cp932
