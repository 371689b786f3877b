#pragma once

#include "common/codec/cp932.h"
#include "common/core/result.h"
#include "common/textfile/textfile.h"

#include <QByteArray>
#include <QChar>

#include <algorithm>

namespace orv::textfile::detail {

// Characters encoded in one run.
inline constexpr qsizetype kEncodePiece = 64 * 1024;

// Encodes the pieces' text, followed by CR LF unless `lineEnd` is false, in pieces of bytes
// that it hands to sink (a call that takes the bytes and their size and gives a Status),
// stopping at its failure. A kept character of a piece from a read text is written as its kept
// bytes. With `replaced`, it is set when a character was written as '?'.
template <typename Sink>
core::Status encodePieces(const TextPieces& text, Sink&& sink, bool lineEnd = true,
                          bool* replaced = nullptr) {
    // Filled up to kFlushAt, then handed over; one encoded run of kEncodePiece characters and
    // one kept character fit after that mark.
    constexpr qsizetype kFlushAt = 2 * kEncodePiece;
    QByteArray buffer(kFlushAt + 2 * kEncodePiece + 4, Qt::Uninitialized);
    char* const begin = buffer.data();
    char* end = begin;
    codec::EncodeState state;
    core::Status status = core::success();
    const auto handOver = [&](bool always) {
        if (always || end - begin >= kFlushAt) {
            status = sink(begin, qint64(end - begin));
            end = begin;
        }
        return status.ok();
    };
    const KeptBytes* const kept = text.kept();
    const codec::KeptCode* const keptEnd = kept ? kept->codes.data() + kept->codes.size() : nullptr;
    text.forEachPiece([&](QStringView piece, qsizetype origin) {
        const codec::KeptCode* next = nullptr;
        if (kept && origin >= 0) {
            next = std::lower_bound(
                kept->codes.data(), keptEnd, origin,
                [](const codec::KeptCode& code, qsizetype at) { return code.at < at; });
        }
        qsizetype done = 0;
        while (done < piece.size()) {
            const bool atKept = next && next != keptEnd && next->at < origin + piece.size();
            const qsizetype stop = atKept ? next->at - origin : piece.size();
            while (done < stop) {
                qsizetype count = qMin(kEncodePiece, stop - done);
                if (done + count < stop && count > 1 &&
                    QChar::isHighSurrogate(piece[done + count - 1].unicode())) {
                    --count; // keep a surrogate pair in one piece
                }
                end = codec::encodeInto(piece.sliced(done, count), end, &state);
                done += count;
                if (!handOver(false)) {
                    return false;
                }
            }
            if (atKept) {
                end = codec::writeKept(*next++, end, &state);
                ++done;
            }
        }
        return true;
    });
    if (!status) {
        return status;
    }
    if (replaced) {
        *replaced = state.replaced;
    }
    if (lineEnd) {
        *end++ = '\r';
        *end++ = '\n';
    }
    handOver(true);
    return status;
}

} // namespace orv::textfile::detail
