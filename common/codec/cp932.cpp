#include "common/codec/cp932.h"

#include "common/codec/cp932_table.h"
#include "common/core/hugepages.h"

#include <algorithm>

namespace orv::codec {

using detail::kDoubleByte;
using detail::kDuplicateCount;
using detail::kDuplicates;
using detail::kEncodeData;
using detail::kEncodePage;
using detail::kLeadRow;
using detail::kSingleByte;

char16_t* decodeInto(QByteArrayView bytes, char16_t* out, bool atEnd, qsizetype* used) {
    const auto* const begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const uchar* p = begin;
    // One test a byte in the common case: a lead byte with its trail byte, or a byte of its
    // own (ASCII and half-width katakana alike go through kSingleByte).
    if (bytes.size() >= 2) {
        const uchar* const lastPair = end - 1;
        while (p < lastPair) {
            const uchar b = *p;
            if (const quint8 row = kLeadRow[b]) {
                // A trail byte that completes no character is decoded again on its own:
                // it may be a character (an ASCII letter, a CR) or lead the next pair.
                if (const char16_t c = kDoubleByte[row - 1][p[1]]) {
                    *out++ = c;
                    p += 2;
                    continue;
                }
            }
            *out++ = kSingleByte[b];
            ++p;
        }
    }
    // The last byte. A lead byte here may still be completed by the next piece.
    if (p < end && (atEnd || !kLeadRow[*p])) {
        *out++ = kSingleByte[*p++];
    }
    if (used) {
        *used = p - begin;
    }
    return out;
}

namespace {

bool joins(quint8 lead, quint8 next) {
    return kDoubleByte[kLeadRow[lead] - 1][next] != 0;
}

// The code of c to write after a lone lead byte: the preferred one would join that byte into
// a pair, so take the first other code of c that does not. Decoded text only ever needs this
// where the file held such a code there.
quint16 codeAfterLoneLead(char16_t c, quint16 preferred, quint8 lead) {
    const auto* const end = kDuplicates + kDuplicateCount;
    const auto* const it = std::lower_bound(
        kDuplicates, end, c, [](const detail::Duplicate& d, char16_t key) { return d.c < key; });
    if (it != end && it->c == c) {
        for (const quint16 code : it->codes) {
            if (code != 0 && !joins(lead, quint8(code >> 8))) {
                return code;
            }
        }
    }
    return preferred;
}

} // namespace

char* encodeInto(QStringView text, char* out, EncodeState* state) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    int loneLead = state ? state->loneLead : -1;
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            *out++ = char(c);
            loneLead = -1;
            continue;
        }
        if (QChar::isSurrogate(c)) {
            // Outside the BMP nothing is encodable: a pair is one code point, one '?'.
            if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
                ++p;
            }
            *out++ = '?';
            loneLead = -1;
            continue;
        }
        quint16 code = kEncodeData[kEncodePage[c >> 8]][c & 0xFF];
        if (code == 0) {
            *out++ = '?';
            loneLead = -1;
        } else if (code < 0x100) {
            *out++ = char(code);
            loneLead = kLeadRow[code] ? code : -1;
        } else {
            if (loneLead >= 0 && joins(quint8(loneLead), quint8(code >> 8))) {
                code = codeAfterLoneLead(c, code, quint8(loneLead));
            }
            *out++ = char(code >> 8);
            *out++ = char(code & 0xFF);
            loneLead = -1;
        }
    }
    if (state) {
        state->loneLead = loneLead;
    }
    return out;
}

QString decode(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    core::adviseHugePages(text.data(), size_t(text.size()) * sizeof(QChar));
    auto* const begin = reinterpret_cast<char16_t*>(text.data());
    text.truncate(decodeInto(bytes, begin) - begin);
    return text;
}

QByteArray encode(QStringView text) {
    QByteArray bytes(2 * text.size(), Qt::Uninitialized);
    core::adviseHugePages(bytes.data(), size_t(bytes.size()));
    char* const begin = bytes.data();
    bytes.truncate(encodeInto(text, begin) - begin);
    return bytes;
}

} // namespace orv::codec
