#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace orv::bench {

// A code page 932 text of about `size` bytes that reads like Japanese prose: kanji, hiragana,
// katakana, full-width punctuation, ASCII and some half-width katakana, in CR LF lines of 20
// to 80 characters. The same seed gives the same text.
QByteArray sampleText(qsizetype size, quint32 seed = 932);

// sampleText() of about `megabytes` MB followed by `tail`, written to a file and read back with
// ReadTextFile: the text exactly as the editor holds it after an Open. Made once for each size
// and tail; aborts if the file cannot be written or read.
const QString& decodedSample(int megabytes, QByteArrayView tail);

} // namespace orv::bench
