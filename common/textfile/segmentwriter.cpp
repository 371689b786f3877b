#include "common/textfile/segmentwriter.h"

#ifdef ORV_FILEIO_POSIX

#include "common/textfile/encodepieces.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace orv::textfile::detail {

namespace {

// Characters of a segment, and of a text written in segments at the least.
constexpr qsizetype kSegment = qsizetype(1) << 20;
constexpr qsizetype kLongestSegment = 8 * kSegment;
constexpr qsizetype kInSegments = 8 * kSegment;

struct Part {
    QStringView characters;
    qsizetype origin; // in the read text, or -1
};

// A segment's parts as pieces of a text of their own, with the read text's kept bytes.
class Segment final : public TextPieces {
public:
    Segment(const std::vector<Part>& parts, const KeptBytes* kept) : m_parts(parts), m_kept(kept) {}
    void forEachPiece(const Piece& piece) const override {
        for (const Part& part : m_parts) {
            if (!piece(part.characters, part.origin))
                return;
        }
    }
    const KeptBytes* kept() const override { return m_kept; }

private:
    const std::vector<Part>& m_parts;
    const KeptBytes* m_kept;
};

// Cuts the text into segments of about kSegment characters, each ending right after a
// character below 0x80: such a character is encoded alone, whatever came before it, and leaves
// the encoder as at the start of a text (no lone lead byte before, no surrogate open), so a
// segment encoded on its own gives the bytes it has in the whole. Empty when there are too few
// characters, or when kLongestSegment characters go by without such a place.
std::vector<std::vector<Part>> cut(const TextPieces& text) {
    std::vector<std::vector<Part>> segments(1);
    qsizetype size = 0, total = 0;
    bool cuttable = true;
    text.forEachPiece([&](QStringView characters, qsizetype origin) {
        const qsizetype n = characters.size();
        qsizetype done = 0;
        while (done < n) {
            const qsizetype wanted = std::max<qsizetype>(kSegment - size, 1);
            qsizetype stop = n;
            bool ends = false;
            if (n - done >= wanted) {
                qsizetype at = done + wanted - 1;
                while (at < n && characters[at].unicode() >= 0x80)
                    ++at;
                if (at < n) {
                    stop = at + 1;
                    ends = true;
                }
            }
            segments.back().push_back(
                {characters.sliced(done, stop - done), origin < 0 ? -1 : origin + done});
            size += stop - done;
            total += stop - done;
            if (size > kLongestSegment) {
                cuttable = false;
                return false;
            }
            done = stop;
            if (ends) {
                segments.emplace_back();
                size = 0;
            }
        }
        return true;
    });
    if (!cuttable || total < kInSegments)
        return {};
    if (segments.back().empty())
        segments.pop_back();
    return segments;
}

// Each thread encodes the next segment into a buffer of its own, learns where it goes once the
// segments before it have said their lengths, and writes it there; the first failure stops
// them all.
class SegmentWriter {
public:
    SegmentWriter(OutputFile& file, const std::vector<std::vector<Part>>& segments,
                  const KeptBytes* kept)
        : m_file(file), m_segments(segments), m_kept(kept), m_starts(segments.size() + 1, -1) {}

    core::Status run() {
        m_starts[0] = 0;
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
        std::vector<std::thread> workers;
        try {
            for (unsigned i = 1; i < threads && i < m_segments.size(); ++i)
                workers.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // A limit on processes or memory refuses threads: the segments are written by the
            // threads there are, this one at least.
        }
        work();
        for (std::thread& worker : workers)
            worker.join();
        if (m_outOfMemory)
            return core::success(); // to be written again, piece by piece
        if (!m_status)
            return m_status;
        return m_file.writeAt(m_starts.back(), "\r\n", 2);
    }

    bool replaced() const { return m_replaced; }
    // The buffers could not be had: nothing was written that the text's own bytes would not
    // write at the same places, and it can be written piece by piece from the start.
    bool outOfMemory() const { return m_outOfMemory; }

private:
    void work() {
        QByteArray bytes;
        for (;;) {
            const size_t k = m_next.fetch_add(1);
            if (k >= m_segments.size() || stopped())
                return;
            try {
                bytes.clear();
                bool replaced = false;
                const core::Status encoded = encodePieces(
                    Segment(m_segments[k], m_kept),
                    [&bytes](const char* data, qint64 size) {
                        bytes.append(data, qsizetype(size));
                        return core::success();
                    },
                    false, &replaced);
                Q_UNUSED(encoded); // the sink never fails
                if (replaced)
                    m_replaced = true;
            } catch (const std::bad_alloc&) {
                m_outOfMemory = true;
                stop(core::success());
                return;
            }
            qint64 at = 0;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return m_starts[k] >= 0 || m_stopped; });
                if (m_stopped)
                    return;
                at = m_starts[k];
                m_starts[k + 1] = at + bytes.size();
            }
            m_ready.notify_all();
            if (core::Status written = m_file.writeAt(at, bytes.constData(), bytes.size());
                !written) {
                stop(std::move(written));
                return;
            }
        }
    }

    bool stopped() {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }
    void stop(core::Status status) {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_stopped)
                m_status = std::move(status);
            m_stopped = true;
        }
        m_ready.notify_all();
    }

    OutputFile& m_file;
    const std::vector<std::vector<Part>>& m_segments;
    const KeptBytes* m_kept;
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<qint64> m_starts; // where each segment's bytes go; -1 until known
    core::Status m_status = core::success();
    bool m_stopped = false;
    std::atomic<bool> m_outOfMemory{false};
    std::atomic<bool> m_replaced{false};
};

} // namespace

std::optional<core::Status> writeInSegments(OutputFile& file, const TextPieces& text,
                                            bool* replaced) {
    if (file.inPlace() || std::thread::hardware_concurrency() < 2)
        return std::nullopt;
    const std::vector<std::vector<Part>> segments = cut(text);
    if (segments.size() < 2)
        return std::nullopt;
    SegmentWriter writer(file, segments, text.kept());
    core::Status written = writer.run();
    if (writer.outOfMemory())
        return std::nullopt;
    *replaced = writer.replaced();
    return written;
}

} // namespace orv::textfile::detail

#endif
