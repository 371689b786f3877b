#pragma once

// The index of a quiz text against ExtractField on the same text, for the fuzz target and the
// test that replays its inputs.

#include "player/quiz/extractfield.h"
#include "player/quiz/quizindex.h"

#include <QSet>
#include <QString>
#include <QStringList>

namespace orv::fuzz {

// The markers worth asking an index of the text for: the fixed header markers, the question
// and answer markers of 1 to the number of "#" in the text plus two, a few very large
// numbers, and every text of up to 24 characters that starts at a "#" of the text (which
// holds every numbered marker in it, look-alikes with leading zeros and markers cut short).
inline QStringList markersToCheck(const QString& text) {
    QStringList markers{QStringLiteral("#title"), QStringLiteral("#teacher"),
                        QStringLiteral("#mtitle:"), QStringLiteral("#mwindow:"), QString()};
    const qint64 hashes = text.count(QLatin1Char('#'));
    for (qint64 n = 1; n <= hashes + 2; ++n) {
        markers << player::quiz::questionMarker(n) << player::quiz::answerMarker(n);
    }
    for (qint64 n : {Q_INT64_C(999999999999999999), Q_INT64_C(9223372036854775807)}) {
        markers << player::quiz::questionMarker(n) << player::quiz::answerMarker(n);
    }
    QSet<QString> seen(markers.begin(), markers.end());
    for (qsizetype at = text.indexOf(QLatin1Char('#')); at >= 0;
         at = text.indexOf(QLatin1Char('#'), at + 1)) {
        for (qsizetype length = 1; length <= 24 && at + length <= text.size(); ++length) {
            const QString marker = text.sliced(at, length);
            if (!seen.contains(marker)) {
                seen.insert(marker);
                markers << marker;
            }
        }
    }
    return markers;
}

inline QString describe(const player::quiz::Field& f) {
    static const char* const kinds[] = {"Found", "Absent", "Unterminated"};
    return QStringLiteral("%1 marker %2 value %3..%4 \"%5\"")
        .arg(QLatin1String(kinds[f.kind]))
        .arg(f.markerAt)
        .arg(f.valueStart)
        .arg(f.terminatorAt)
        .arg(f.value);
}

// The first marker for which the index and ExtractField disagree, on where it first stands or
// on the field taken with the player's offset for it, as a readable line; empty when they
// agree on every marker of markersToCheck(text).
inline QString firstDifference(const QString& text, const player::quiz::QuizIndex& index) {
    const qint64 hashes = text.count(QLatin1Char('#'));
    QList<qint64> numbers{0, -1, Q_INT64_C(999999999999999999), Q_INT64_C(9223372036854775807)};
    for (qint64 n = 1; n <= hashes + 2; ++n) {
        numbers << n;
    }
    for (qint64 n : numbers) {
        const qsizetype question = text.indexOf(player::quiz::questionMarker(n));
        const qsizetype answer = text.indexOf(player::quiz::answerMarker(n));
        if (index.findQuestion(n) != question || index.findAnswer(n) != answer) {
            return QStringLiteral("number %1: question first at %2, answer at %3; the index "
                                  "says %4 and %5")
                .arg(n)
                .arg(question)
                .arg(answer)
                .arg(index.findQuestion(n))
                .arg(index.findAnswer(n));
        }
    }
    for (const QString& marker : markersToCheck(text)) {
        const qsizetype plainAt = text.indexOf(marker);
        const qsizetype fastAt = index.find(marker);
        if (plainAt != fastAt) {
            return QStringLiteral("marker \"%1\": first at %2, the index says %3")
                .arg(marker)
                .arg(plainAt)
                .arg(fastAt);
        }
        // A marker that ends in ":" is followed by its value, any other by one passed-over
        // character.
        const qsizetype offset = marker.size() + (marker.endsWith(QLatin1Char(':')) ? 0 : 1);
        for (auto terminator :
             {player::quiz::Terminator::Semicolon, player::quiz::Terminator::CrLf}) {
            const player::quiz::Field plain =
                player::quiz::ExtractField(text, marker, offset, terminator);
            const player::quiz::Field fast = index.extract(marker, offset, terminator);
            if (plain.kind != fast.kind || plain.value != fast.value ||
                plain.markerAt != fast.markerAt || plain.valueStart != fast.valueStart ||
                plain.terminatorAt != fast.terminatorAt) {
                return QStringLiteral("marker \"%1\": ExtractField %2, index %3")
                    .arg(marker, describe(plain), describe(fast));
            }
        }
    }
    return {};
}

} // namespace orv::fuzz
