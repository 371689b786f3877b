#pragma once

#include <QByteArray>

namespace orv::bench {

// A code page 932 text of about `size` bytes that reads like Japanese prose: kanji, hiragana,
// katakana, full-width punctuation, ASCII and some half-width katakana, in CR LF lines of 20
// to 80 characters. The same seed gives the same text.
QByteArray sampleText(qsizetype size, quint32 seed = 932);

} // namespace orv::bench
