#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

// Code page 932 (Shift_JIS as Windows defines it), driven by a generated table.
namespace orv::codec {

// Decodes bytes. Bytes that form no character decode each into a private-use character
// that encode() turns back into that byte, so nothing is lost.
QString decode(QByteArrayView bytes);

// Encodes text. A code point that the code page cannot represent becomes one '?'.
QByteArray encode(QStringView text);

// Whether encode() writes every character of the text as a character of the code page: false
// when one of them becomes '?' (a character that the code page lacks, such as an emoji).
bool encodesWhole(QStringView text);

// Streaming forms for callers that convert into buffers of their own.
//
// decodeInto writes at most bytes.size() characters to out and returns the end of what it
// wrote. When atEnd is false and the bytes end in a lead byte that the next piece may
// complete, that byte is left undecoded; *used (when given) says how many bytes were decoded.
//
// When `unsure` is given, it is set (never cleared) when the bytes hold a code that encodeInto
// might not write back as it was: a lead byte without its trail byte, or one of the codes of a
// character that has several. keptCodes() tells which characters those are.
char16_t* decodeInto(QByteArrayView bytes, char16_t* out, bool atEnd = true,
                     qsizetype* used = nullptr, bool* unsure = nullptr);

// encodeInto writes at most 2 * text.size() bytes to out and returns the end of what it
// wrote. Pieces of one text share an EncodeState, since what a character encodes to can depend
// on the one before it. A surrogate pair split between two pieces encodes as two '?': split
// elsewhere.
struct EncodeState {
    int loneLead = -1;     // the last byte written, when it stands for a lone lead byte
    bool replaced = false; // a character was written as '?' (set, never cleared)
};
char* encodeInto(QStringView text, char* out, EncodeState* state = nullptr);

// A character of a decoded text that encodeInto does not write back as the bytes it was
// decoded from (a character with several codes, decoded from one that is not the preferred
// one): its position in the text and those bytes.
struct KeptCode {
    qsizetype at = 0;
    quint8 size = 0;
    char bytes[2] = {};
};

// For `bytes` that decodeInto decoded whole (atEnd) into `text`, the first character of which
// is at position `at` of a larger text, appends to `out` each character that a writer of that
// text (encodeInto for every character, writeKept() for the kept ones, one state) would not
// write as the bytes it was decoded from. `state` is that writer's before the first character
// and after the last.
void keptCodes(QByteArrayView bytes, QStringView text, qsizetype at, EncodeState* state,
               std::vector<KeptCode>& out);

// Writes a kept character's bytes at out, as a writer does in place of encodeInto; returns the
// end of what it wrote.
char* writeKept(const KeptCode& code, char* out, EncodeState* state);

} // namespace orv::codec
