#pragma once

#include <QStringView>

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv::player::quiz::detail {

// QStringView::indexOf(c, from) for one character, inline. The index looks for the next "#"
// about 200,000 times in a quiz of 100,000 questions, and each value for its ";", over a few
// dozen characters each time: the call into Qt costs more than the search then. Eight
// characters are compared at a time where SSE2 is there, one at a time elsewhere; nothing is
// read outside the text.
inline qsizetype indexOfChar(QStringView text, char16_t c, qsizetype from) {
    const char16_t* const s = text.utf16();
    const qsizetype size = text.size();
    if (from < 0) {
        from = 0;
    }
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(c));
    for (; from + 8 <= size; from += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted)));
        if (mask != 0) {
            return from + std::countr_zero(mask) / 2; // two mask bits a character
        }
    }
#endif
    for (; from < size; ++from) {
        if (s[from] == c) {
            return from;
        }
    }
    return -1;
}

} // namespace orv::player::quiz::detail
