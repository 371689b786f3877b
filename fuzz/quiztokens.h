#pragma once

// The quiz text that a fuzz input stands for: each byte picks one piece of a small set, so
// that markers, numbers at the edges of the index (leading zeros, 19 and 20 digits),
// terminators and look-alikes turn up often. Shared by the fuzz target and the test that
// replays the committed inputs.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>

namespace orv::fuzz {

inline constexpr const char16_t* kQuizTokens[] = {
    u"#",
    u"#",
    u"#",
    u"0",
    u"1",
    u"2",
    u"9",
    u"q",
    u":",
    u"a",
    u";",
    u"\r\n",
    u"\r",
    u"\n",
    u" ",
    u"\uFF1A",
    u"\u554F",
    u"\uFF03",
    u"#title",
    u"#teacher",
    u"#mtitle:",
    u"#mwindow:",
    u"#title",
    u"#mtitle",
    u"#1q:",
    u"#1a",
    u"#2q:",
    u"#2a",
    u"#10",
    u"#100",
    u"#01",
    u"q:",
    u"a:",
    u"9999999999999999999",
    u"18446744073709551616",
    u"t",
    u"m",
    // Numbers just past the dense table's first reach, and far past it.
    u"#1025",
    u"#1030",
    u"#5000",
};

inline QString quizTextFromBytes(const uint8_t* data, size_t size) {
    QString text;
    for (size_t i = 0; i < size; ++i) {
        text += QStringView(kQuizTokens[data[i] % std::size(kQuizTokens)]);
    }
    return text;
}

} // namespace orv::fuzz
