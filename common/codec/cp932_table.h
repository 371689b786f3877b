#pragma once

#include <QtGlobal>

// The generated tables behind the codec (cp932_table.cpp, made by gen_cp932_table.py).
namespace orv::codec::detail {

// Character of each byte on its own. A lead byte maps to the private-use character that
// stands for it when no valid trail byte follows (U+F700 + the byte).
extern const char16_t kSingleByte[256];

// Row of kDoubleByte for each lead byte, plus one; 0 for a byte that leads nothing.
extern const quint8 kLeadRow[256];

// Character of each lead byte and trail byte; 0 where the pair forms no character.
extern const char16_t kDoubleByte[60][256];

// Encoding of a BMP character c: kEncodeData[kEncodePage[c >> 8]][c & 0xFF] is the byte (below
// 0x100) or lead byte * 256 + trail byte, or 0 when the code page cannot represent c.
// U+0000 also reads 0: callers handle ASCII before they look here.
extern const quint8 kEncodePage[256];
extern const quint16 kEncodeData[][256];

// The characters that more than one code decodes to, sorted by character, each with its codes
// in the encoder's order of preference (0 fills the rest).
struct Duplicate {
    char16_t c;
    quint16 codes[3];
};
extern const Duplicate kDuplicates[];
extern const int kDuplicateCount;

// The characters that Linux input methods type in place of code page characters, each with the
// character of the code page it stands for; the encoder writes them as that character's code.
struct JisVariant {
    char16_t typed;
    char16_t codePage;
};
extern const JisVariant kJisVariants[];
extern const int kJisVariantCount;

} // namespace orv::codec::detail
