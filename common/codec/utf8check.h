#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// Whether bytes that are read as code page 932 are more likely UTF-8 text.
//
// Real code page 932 text is almost never valid UTF-8: its common characters (hiragana,
// katakana, level-1 kanji, punctuation) begin with bytes 0x81-0x9F, which UTF-8 allows only
// inside a character. Read the other way, UTF-8 Japanese turns into level-2 kanji and
// half-width katakana, with many bytes that form no character of the code page. The rule below
// was measured on the project's Japanese texts (README, manual pages) line by line in both
// encodings and on generated texts (tests/common/codec/tst_utf8check.cpp prints the figures).
namespace orv::codec {

struct EncodingFigures {
    bool validUtf8 = false;         // every sequence is well-formed UTF-8
    qsizetype utf8Beyond7Bit = 0;   // UTF-8 characters of two or more bytes
    qsizetype utf8Beyond2Byte = 0;  // UTF-8 characters of three or four bytes (U+0800 and up)
    qsizetype utf8BesideLetter = 0; // two-byte Latin letters next to an ASCII letter
    qsizetype utf8LowTrail = 0; // two-byte characters with a second byte of 80-9F before another
    qsizetype cp932Common = 0;  // code page 932 reading: JIS X 0208 symbols, kana, level 1
    qsizetype cp932Rare = 0;    // half-width katakana, level-2 kanji, extension rows
    qsizetype cp932NoChar = 0;  // bytes that form no character of the code page
};

// The figures of bytes. When cut is true the bytes are the first part of a longer file, so a
// UTF-8 sequence cut at the end is not counted as an error.
EncodingFigures measureEncoding(QByteArrayView bytes, bool cut = false);

// measureEncoding() of bytes given piece by piece, such as a file read in parts, keeping only
// what follows the last LF given. No character of either encoding holds an LF, nor is one a
// letter, so the figures are those of all the bytes at once.
class EncodingMeter {
public:
    void take(QByteArrayView bytes);
    // The figures of everything taken; `cut` as for measureEncoding().
    EncodingFigures finish(bool cut);

private:
    EncodingFigures m_figures{.validUtf8 = true};
    QByteArray m_rest; // after the last LF
};

// Valid UTF-8 with characters beyond ASCII, whose code page 932 reading is implausible: it
// holds a byte that forms no character, or (for UTF-8 with characters of three or four bytes)
// at least one rare character for every two common ones.
// UTF-8 of two-byte characters only (accented Latin, Greek, Cyrillic) reads in code page 932 as
// half-width katakana and now and then a double-byte character: the same bytes as short
// half-width katakana words ("ﾃｽ" is "é"). Those texts are taken as UTF-8
// - when at least half of their two-byte characters are Latin letters next to an ASCII letter,
//   as accented letters stand inside words ("café"; half-width katakana stands apart from
//   Latin letters), or
// - when at least a quarter of them (two or more) have a second byte of 80-9F and another
//   two-byte character after them, as Greek and Cyrillic words do; in code page 932 that is
//   katakana, a double-byte character whose trail byte is katakana, and katakana again.
// A file of one such word may still be taken as code page 932 ("Över", "же").
bool seemsUtf8(const EncodingFigures& figures);

} // namespace orv::codec
