/*
 * Builds pseudo-random Japanese text in code page 932 and hands it out as raw bytes or as the
 * decoded string. The byte form picks from tables of two-byte codes with a seeded generator, so
 * equal size and seed give equal bytes. The decoded form sends those bytes through a temporary
 * file and ReadTextFile, then keeps the result for the life of the process.
 */
#include "bench/sampletext.h"

#include "common/codec/cp932.h"
#include "common/textfile/textfile.h"

#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>

namespace orv::bench {

namespace {

// The two-byte codes with the given lead bytes that decode to a character of their own.
QList<QByteArray> codes(int firstLead, int lastLead) {
    QList<QByteArray> list;
    for (int lead = firstLead; lead <= lastLead; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[] = {char(lead), char(trail)};
            const QString c = codec::decode(QByteArrayView(pair, 2));
            // Drops pairs that decode to more than one UTF-16 unit or to a unit in 0xF781 to
            // 0xF7FC.
            if (c.size() == 1 && (c[0].unicode() < 0xF781 || c[0].unicode() > 0xF7FC)) {
                list.append(QByteArray(pair, 2));
            }
        }
    }
    return list;
}

} // namespace

QByteArray sampleText(qsizetype size, quint32 seed) {
    const QList<QByteArray> kanji = codes(0x88, 0x9F) + codes(0xE0, 0xEA);
    QList<QByteArray> hiragana, katakana, punctuation;
    for (const QByteArray& c : codes(0x82, 0x82)) {
        // The cast matters where char is signed: 0x9F would compare as negative. Lower trail bytes
        // of this row hold full-width digits and letters.
        if (quint8(c[1]) >= 0x9F) {
            hiragana.append(c);
        }
    }
    for (const QByteArray& c : codes(0x83, 0x83)) {
        if (quint8(c[1]) <= 0x96) {
            katakana.append(c);
        }
    }
    for (const char* p : {"\x81\x41", "\x81\x42", "\x81\x45", "\x81\x75", "\x81\x76", "\x81\x48",
                          "\x81\x49", "\x81\x5B", "\x81\x69", "\x81\x6A"}) {
        punctuation.append(QByteArray(p, 2));
    }
    static const char ascii[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:-()#/\\~";

    // Words as prose has them: kanji compounds, runs of kana, katakana loanwords, ASCII words
    // and numbers, punctuation, now and then a half-width katakana word.
    QRandomGenerator random(seed);
    const auto pick = [&random](const QList<QByteArray>& list) {
        return list[random.bounded(int(list.size()))];
    };
    QByteArray text;
    // The size is a minimum, as only whole lines are added. The longest line is 80 two-byte
    // characters and CR LF, 162 bytes, so the spare 200 avoids a reallocation.
    text.reserve(size + 200);
    while (text.size() < size) {
        const int length = 20 + int(random.bounded(61));
        int written = 0;
        while (written < length) {
            // The shares are of runs, not characters: 33 % kanji, 35 % hiragana, 8 % katakana, 14
            // % punctuation, 8 % ASCII, 2 % half-width.
            const int kind = int(random.bounded(100));
            const int longest = length - written;
            const auto run = [&](int least, int most) {
                // Clipped to the rest of the line, which therefore ends at exactly its length:
                // with 19 of 20 written, run(2, 6) gives 1. Characters are counted, not bytes.
                return qMin(longest, least + int(random.bounded(most - least + 1)));
            };
            if (kind < 33) {
                for (int i = run(1, 3); i > 0; --i, ++written) {
                    text += pick(kanji);
                }
            } else if (kind < 68) {
                for (int i = run(1, 5); i > 0; --i, ++written) {
                    text += pick(hiragana);
                }
            } else if (kind < 76) {
                for (int i = run(2, 6); i > 0; --i, ++written) {
                    text += pick(katakana);
                }
            } else if (kind < 90) {
                text += pick(punctuation);
                ++written;
            } else if (kind < 98) {
                for (int i = run(2, 8); i > 0; --i, ++written) {
                    // The - 1 keeps the terminating NUL out of the text.
                    text += ascii[random.bounded(int(sizeof ascii - 1))];
                }
            } else {
                for (int i = run(2, 6); i > 0; --i, ++written) {
                    text += char(0xA6 + random.bounded(0xDF - 0xA6 + 1));
                }
            }
        }
        text += "\r\n";
    }
    return text;
}

const QString& decodedSample(int megabytes, QByteArrayView tail) {
    static QMap<QPair<int, QByteArray>, QString> texts;
    // The key owns a copy of the tail, so it outlives the caller's view.
    const QPair<int, QByteArray> key(megabytes, tail.toByteArray());
    auto it = texts.find(key);
    if (it == texts.end()) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("sample.txt"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        file.write(sampleText(qsizetype(megabytes) * 1000 * 1000));
        file.write(tail.data(), tail.size());
        // Closing flushes the buffered bytes before the file is read back by path.
        file.close();
        core::Result<QString> text = textfile::ReadTextFile(path);
        if (!text)
            std::abort();
        it = texts.insert(key, text.value());
    }
    // Entries are never removed, so the reference stays valid across later calls.
    return *it;
}

} // namespace orv::bench
