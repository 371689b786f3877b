#include "common/codec/cp932.h"

#include "common/codec/cp932_table.h"
#include "common/core/hugepages.h"

#include <algorithm>
#include <cstring>

namespace orv::codec {

using detail::kDoubleByte;
using detail::kDuplicateCount;
using detail::kDuplicates;
using detail::kEncodeData;
using detail::kEncodePage;
using detail::kLeadRow;
using detail::kSingleByte;

namespace {

// Per byte: as a lead byte, whether some character it leads has a code that encodeInto prefers
// to the pair; on its own, whether it is a lead byte (which then lacks its trail byte) or
// decodes to a character that encodes to another code.
struct Watch {
    bool pair[256] = {};
    bool single[256] = {};
};

const Watch& watch();

template <bool Watching>
char16_t* decodeLoop(const uchar* p, const uchar* const end, char16_t* out, bool atEnd,
                     const uchar** stop, bool* unsure) {
    [[maybe_unused]] const Watch* w = Watching ? &watch() : nullptr;
    [[maybe_unused]] bool seen = false;
    // One test a byte in the common case: a lead byte with its trail byte, or a byte of its
    // own (ASCII and half-width katakana alike go through kSingleByte).
    if (end - p >= 2) {
        const uchar* const lastPair = end - 1;
        while (p < lastPair) {
            const uchar b = *p;
            if (const quint8 row = kLeadRow[b]) {
                // A trail byte that completes no character is decoded again on its own:
                // it may be a character (an ASCII letter, a CR) or lead the next pair.
                if (const char16_t c = kDoubleByte[row - 1][p[1]]) {
                    if constexpr (Watching)
                        seen |= w->pair[b];
                    *out++ = c;
                    p += 2;
                    continue;
                }
            }
            if constexpr (Watching)
                seen |= w->single[b];
            *out++ = kSingleByte[b];
            ++p;
        }
    }
    // The last byte. A lead byte here may still be completed by the next piece.
    if (p < end && (atEnd || !kLeadRow[*p])) {
        if constexpr (Watching)
            seen |= w->single[*p];
        *out++ = kSingleByte[*p++];
    }
    if constexpr (Watching) {
        if (seen)
            *unsure = true;
    }
    *stop = p;
    return out;
}

} // namespace

char16_t* decodeInto(QByteArrayView bytes, char16_t* out, bool atEnd, qsizetype* used,
                     bool* unsure) {
    const auto* const begin = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = begin + bytes.size();
    const uchar* stop = begin;
    out = unsure ? decodeLoop<true>(begin, end, out, atEnd, &stop, unsure)
                 : decodeLoop<false>(begin, end, out, atEnd, &stop, nullptr);
    if (used) {
        *used = stop - begin;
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
    bool replaced = false;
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
            replaced = true;
            continue;
        }
        quint16 code = kEncodeData[kEncodePage[c >> 8]][c & 0xFF];
        if (code == 0) {
            *out++ = '?';
            loneLead = -1;
            replaced = true;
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
        state->replaced = state->replaced || replaced;
    }
    return out;
}

namespace {

const Watch& watch() {
    static const Watch table = [] {
        Watch w;
        for (int b = 0; b < 256; ++b) {
            const char16_t single = kSingleByte[b];
            char one[2];
            w.single[b] = kLeadRow[b] != 0 || encodeInto(QStringView(&single, 1), one) != one + 1 ||
                          uchar(one[0]) != b;
            if (const quint8 row = kLeadRow[b]) {
                for (int t = 0; t < 256 && !w.pair[b]; ++t) {
                    const char16_t c = kDoubleByte[row - 1][t];
                    w.pair[b] = c != 0 && kEncodeData[kEncodePage[c >> 8]][c & 0xFF] != b * 256 + t;
                }
            }
        }
        return w;
    }();
    return table;
}

} // namespace

void keptCodes(QByteArrayView bytes, QStringView text, qsizetype at, EncodeState* state,
               std::vector<KeptCode>& out) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const auto* const end = p + bytes.size();
    // The characters as decodeInto found them: a pair where the lead byte's trail byte
    // completes one, a byte on its own otherwise.
    for (qsizetype i = 0; i < text.size() && p < end; ++i) {
        int size = 1;
        if (const quint8 row = kLeadRow[*p]; row && end - p >= 2 && kDoubleByte[row - 1][p[1]])
            size = 2;
        char written[4];
        EncodeState next = *state;
        const char* const writtenEnd = encodeInto(text.sliced(i, 1), written, &next);
        if (writtenEnd - written == size && std::memcmp(written, p, size_t(size)) == 0) {
            *state = next;
        } else {
            KeptCode code;
            code.at = at + i;
            code.size = quint8(size);
            std::copy(p, p + size, code.bytes);
            out.push_back(code);
            writeKept(code, written, state);
        }
        p += size;
    }
}

char* writeKept(const KeptCode& code, char* out, EncodeState* state) {
    out = std::copy(code.bytes, code.bytes + code.size, out);
    if (state)
        state->loneLead =
            code.size == 1 && kLeadRow[uchar(code.bytes[0])] ? uchar(code.bytes[0]) : -1;
    return out;
}

bool encodesWhole(QStringView text) {
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c < 0x80)
            continue;
        if (QChar::isSurrogate(c) || kEncodeData[kEncodePage[c >> 8]][c & 0xFF] == 0)
            return false;
    }
    return true;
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
