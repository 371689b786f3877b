#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Code page 932 (Shift_JIS as Windows defines it), driven by a generated table.
namespace orv::codec {

// Decodes bytes. Bytes that form no character decode each into a private-use character
// that encode() turns back into that byte, so nothing is lost.
QString decode(QByteArrayView bytes);

// Encodes text. A code point that the code page cannot represent becomes one '?'.
QByteArray encode(QStringView text);

// Streaming forms for callers that convert into buffers of their own.
//
// decodeInto writes at most bytes.size() characters to out and returns the end of what it
// wrote. When atEnd is false and the bytes end in a lead byte that the next piece may
// complete, that byte is left undecoded; *used (when given) says how many bytes were decoded.
char16_t* decodeInto(QByteArrayView bytes, char16_t* out, bool atEnd = true,
                     qsizetype* used = nullptr);

// encodeInto writes at most 2 * text.size() bytes to out and returns the end of what it
// wrote. Pieces of one text share an EncodeState, since what a character encodes to can depend
// on the one before it. A surrogate pair split between two pieces encodes as two '?': split
// elsewhere.
struct EncodeState {
    int loneLead = -1; // the last byte written, when it stands for a lone lead byte
};
char* encodeInto(QStringView text, char* out, EncodeState* state = nullptr);

} // namespace orv::codec
