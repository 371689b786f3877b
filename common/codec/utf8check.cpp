#include "common/codec/utf8check.h"

#include "common/codec/cp932_table.h"

namespace orv::codec {

namespace {

bool isAsciiLetter(uchar b) {
    return (b | 0x20) >= 'a' && (b | 0x20) <= 'z';
}

// Counts UTF-8 characters; false at the first ill-formed sequence (overlong forms, surrogates
// and code points above U+10FFFF included).
bool countUtf8(const uchar* begin, const uchar* end, bool cut, EncodingFigures& f) {
    const uchar* p = begin;
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        uchar low = 0x80, high = 0xBF; // the range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        for (int i = 1; i < length; ++i) {
            if (p + i == end)
                return cut;
            const uchar c = p[i];
            if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
        }
        ++f.utf8Beyond7Bit;
        if (length == 2) {
            // Latin letters (C3-C5: Latin-1 and Latin Extended-A) inside a word. A letter after
            // counts only after a second byte of A0-BF: in code page 932 a second byte of 80-9F
            // begins a double-byte character, whose trail byte may be a letter.
            if (b >= 0xC3 && b <= 0xC5 &&
                ((p > begin && isAsciiLetter(p[-1])) ||
                 (p[1] >= 0xA0 && p + 2 < end && isAsciiLetter(p[2]))))
                ++f.utf8BesideLetter;
            // A second byte of 80-9F followed by another two-byte character: in code page 932,
            // half-width katakana, then a double-byte character whose trail byte is half-width
            // katakana too, and more katakana after it.
            if (p[1] < 0xA0 && p + 2 < end && p[2] >= 0xC2 && p[2] <= 0xDF)
                ++f.utf8LowTrail;
        } else {
            ++f.utf8Beyond2Byte;
        }
        p += length;
    }
    return true;
}

// Code page 932 characters, as the decoder reads them.
void countCp932(const uchar* p, const uchar* end, bool cut, EncodingFigures& f) {
    using detail::kDoubleByte;
    using detail::kLeadRow;
    using detail::kSingleByte;
    while (p < end) {
        const uchar b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        if (const quint8 row = kLeadRow[b]) {
            if (p + 1 == end) {
                f.cp932NoChar += cut ? 0 : 1;
                return;
            }
            const uchar t = p[1];
            if (kDoubleByte[row - 1][t]) {
                // JIS X 0208 level 2 begins at 0x989F; 0x87 is the NEC row, 0xED and above the
                // IBM extensions and user-defined characters.
                const bool rare = b == 0x87 || b >= 0xE0 || (b == 0x98 && t >= 0x9F) || b >= 0x99;
                ++(rare ? f.cp932Rare : f.cp932Common);
                p += 2;
                continue;
            }
        }
        const char16_t c = kSingleByte[b];
        if (c >= 0xFF61 && c <= 0xFF9F)
            ++f.cp932Rare; // half-width katakana
        else
            ++f.cp932NoChar; // 0x80, 0xA0, 0xFD-0xFF, or a lead byte without its trail byte
        ++p;
    }
}

// Adds the figures of bytes to f, which holds those of the bytes before them (cut after an LF,
// or none: validUtf8 true, every count 0).
void addFigures(QByteArrayView bytes, bool cut, EncodingFigures& f) {
    const auto* begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* end = begin + bytes.size();
    // Past an ill-formed sequence the whole counts no further UTF-8 characters either.
    if (f.validUtf8)
        f.validUtf8 = countUtf8(begin, end, cut, f);
    countCp932(begin, end, cut, f);
}

} // namespace

EncodingFigures measureEncoding(QByteArrayView bytes, bool cut) {
    EncodingFigures f{.validUtf8 = true};
    addFigures(bytes, cut, f);
    return f;
}

void EncodingMeter::take(QByteArrayView bytes) {
    const qsizetype lf = bytes.lastIndexOf('\n');
    if (lf < 0) {
        m_rest += bytes;
        return;
    }
    if (m_rest.isEmpty()) {
        addFigures(bytes.first(lf + 1), false, m_figures);
    } else {
        m_rest += bytes.first(lf + 1);
        addFigures(m_rest, false, m_figures);
    }
    m_rest = bytes.sliced(lf + 1).toByteArray();
}

EncodingFigures EncodingMeter::finish(bool cut) {
    addFigures(m_rest, cut, m_figures);
    m_rest.clear();
    return m_figures;
}

bool seemsUtf8(const EncodingFigures& f) {
    if (!f.validUtf8 || f.utf8Beyond7Bit == 0)
        return false;
    if (f.cp932NoChar > 0)
        return true;
    if (f.utf8Beyond2Byte > 0)
        return 2 * f.cp932Rare >= f.cp932Common;
    return 2 * f.utf8BesideLetter >= f.utf8Beyond7Bit ||
           (f.utf8LowTrail >= 2 && 4 * f.utf8LowTrail >= f.utf8Beyond7Bit);
}

} // namespace orv::codec
