#include "common/textfile/textfile.h"

#include "common/codec/cp932.h"
#include "common/core/hugepages.h"
#include "common/textfile/encodepieces.h"
#include "common/textfile/fileio.h"
#include "common/textfile/memory.h"
#include "common/textfile/segmentwriter.h"
#include "common/textfile/systemreason.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace orv::textfile {

namespace {

using detail::FileAccess;

// Pieces in which files are read (and texts encoded, encodepieces.h): the whole text is held
// once, as characters, never a second time as bytes.
constexpr qsizetype kReadPiece = 512 * 1024;

using detail::encodePieces;
using detail::whatFailed;

// One piece: a text of no read text.
class WholeText final : public TextPieces {
public:
    explicit WholeText(QStringView text) : m_text(text) {}
    void forEachPiece(const Piece& piece) const override { piece(m_text, -1); }
    const KeptBytes* kept() const override { return nullptr; }

private:
    QStringView m_text;
};

// Gives the pages of a large buffer memory ahead of the one thread that fills it, on threads
// of their own. The first write to a page costs the kernel its clearing, a tenth of a second
// for a gigabyte; in a virtual machine that has handed its free memory back to the host, ten
// times that. Spread over a few threads and done while the filling goes on, that time is
// hidden. The threads stay a sixteenth of the buffer (at most 128 MiB) ahead of what is
// filled, so that a buffer made larger than its contents turn out to be is not given much
// memory that it does not use (the peak memory of an Open counts it), and they never touch
// the contents (MADV_POPULATE_WRITE); without it (an older kernel) nothing is done.
class PageWarmer {
public:
    PageWarmer(void* data, size_t size) {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
        if (size < kMinimum) {
            return;
        }
        const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const std::uintptr_t begin = (std::uintptr_t(data) + page - 1) & ~(page - 1);
        m_begin = reinterpret_cast<char*>(begin);
        m_size = size - (begin - std::uintptr_t(data));
        m_lead = std::clamp(m_size / 16, kMinimumLead, kMaximumLead);
        const unsigned threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
        try {
            for (unsigned i = 0; i < threads; ++i) {
                m_threads.emplace_back([this] { run(); });
            }
        } catch (const std::system_error&) {
            // A limit on processes or memory refuses threads: the pages are made ready by the
            // threads there are, or by the filling itself.
        }
#else
        Q_UNUSED(data);
        Q_UNUSED(size);
#endif
    }
    ~PageWarmer() {
        stop();
    }
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    // The first `filled` bytes of the buffer are written.
    void filled(size_t filled) {
        if (m_threads.empty()) {
            return;
        }
        {
            const std::lock_guard lock(m_mutex);
            m_filled = filled;
        }
        m_wake.notify_all();
    }

    // Ends the threads; the buffer may be let go or moved afterwards.
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& thread : m_threads) {
            thread.join();
        }
        m_threads.clear();
    }

    // Ends the threads and forgets the buffer, which is about to move.
    void abandon() {
        stop();
        m_begin = nullptr;
        m_size = 0;
    }

    // The pages from byte `from` of the buffer on, which a warmer may have given memory that
    // the contents do not use, give it back. Only after stop().
    void releaseAfter([[maybe_unused]] const void* from) const {
#ifdef Q_OS_LINUX
        if (!m_begin) {
            return;
        }
        const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
        const std::uintptr_t start = (std::uintptr_t(from) + page - 1) & ~(page - 1);
        const std::uintptr_t end = std::uintptr_t(m_begin) + m_size;
        if (start < end) {
            madvise(reinterpret_cast<void*>(start), end - start, MADV_DONTNEED);
        }
#endif
    }

private:
    static constexpr size_t kMinimum = size_t(64) << 20;
    static constexpr size_t kChunk = size_t(4) << 20;
    static constexpr size_t kMinimumLead = size_t(4) << 20;
    static constexpr size_t kMaximumLead = size_t(128) << 20;

    void run() {
#if defined(Q_OS_LINUX) && defined(MADV_POPULATE_WRITE)
        for (;;) {
            const size_t from = m_next.fetch_add(1) * kChunk;
            if (from >= m_size) {
                return;
            }
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || from < m_filled + m_lead; });
                if (m_stop) {
                    return;
                }
            }
            if (madvise(m_begin + from, std::min(kChunk, m_size - from), MADV_POPULATE_WRITE) !=
                    0 &&
                errno == EINVAL) {
                return;
            }
        }
#endif
    }

    char* m_begin = nullptr;
    size_t m_size = 0;
    size_t m_lead = 0;
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    size_t m_filled = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

// Decodes a file's bytes piece by piece into one text: each line, ended by CR LF, a lone CR
// or the end of the file, is followed by CR LF; a lone LF stays in its line.
class LineDecoder {
public:
    LineDecoder(qint64 expectedBytes, KeptBytes* kept)
        : m_kept(kept), m_text(qsizetype(qMax<qint64>(expectedBytes, 0)) + 2, Qt::Uninitialized),
          m_warmer(m_text.data(), size_t(m_text.size()) * sizeof(QChar)) {
        core::adviseHugePages(m_text.data(), size_t(m_text.size()) * sizeof(QChar));
    }

    // Decodes bytes [0, size) of piece and returns how many bytes at its end are left for
    // the next piece (at most one: a lead byte whose trail byte may follow).
    qsizetype take(const char* piece, qsizetype size, bool atEnd) {
        const char* p = piece;
        const char* const end = piece + size;
        if (m_afterCr && p < end) {
            m_afterCr = false;
            if (*p == '\n') {
                ++p;
            }
        }
        while (p < end) {
            const auto* cr = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
            const char* const lineEnd = cr ? cr : end;
            reserve(lineEnd - p + 2);
            qsizetype used = 0;
            char16_t* const out = data() + m_length;
            bool unsure = false;
            char16_t* const outEnd =
                codec::decodeInto(QByteArrayView(p, lineEnd - p), out, cr || atEnd, &used,
                                  m_kept ? &unsure : nullptr);
            if (outEnd != out) {
                m_lineOpen = true;
                if (unsure) {
                    codec::keptCodes(QByteArrayView(p, used), QStringView(out, outEnd - out),
                                     m_length, &m_keepState, m_kept->codes);
                } else {
                    // Nothing here leaves a writer's state other than at a line's start.
                    m_keepState = codec::EncodeState();
                }
            }
            m_length += outEnd - out;
            if (!cr) {
                m_warmer.filled(size_t(m_length) * sizeof(QChar));
                return (lineEnd - p) - used;
            }
            appendLineEnd();
            p = cr + 1;
            if (p == end) {
                m_afterCr = true;
            } else if (*p == '\n') {
                ++p;
            }
        }
        m_warmer.filled(size_t(m_length) * sizeof(QChar));
        return 0;
    }

    // The characters decoded so far. For a decoder that is given one piece of a file.
    QStringView decoded() const { return QStringView(m_text.constData(), m_length); }
    // Forgets what was decoded, keeping the room, for the next piece of a file.
    void restart() {
        m_length = 0;
        m_afterCr = false;
        m_lineOpen = false;
        m_keepState = codec::EncodeState();
    }

    // Ends a line that is open at the end of the file, as every line is ended.
    void endOpenLine() {
        if (m_lineOpen) {
            reserve(2);
            appendLineEnd();
        }
    }

    QString finish() {
        endOpenLine();
        m_warmer.stop();
        m_text.truncate(m_length);
        m_warmer.releaseAfter(m_text.constData() + m_length + 1);
        return std::move(m_text);
    }

private:
    char16_t* data() { return reinterpret_cast<char16_t*>(m_text.data()); }

    void reserve(qsizetype more) {
        if (m_text.size() - m_length < more) {
            // The text outgrows the room made for it: it moves, and the warmer goes first.
            m_warmer.abandon();
            m_text.resize(qMax(m_text.size() + m_text.size() / 2, m_length + more));
        }
    }

    void appendLineEnd() {
        m_keepState = codec::EncodeState();
        char16_t* const out = data() + m_length;
        out[0] = u'\r';
        out[1] = u'\n';
        m_length += 2;
        m_lineOpen = false;
    }

    KeptBytes* m_kept;              // or null, when nobody asked for them
    codec::EncodeState m_keepState; // a writer's, after the characters decoded so far
    QString m_text;                 // its size is the room; m_length characters are decoded
    qsizetype m_length = 0;
    bool m_afterCr = false;  // the last piece ended in CR: an LF that follows belongs to it
    bool m_lineOpen = false; // characters were decoded since the last line end
    PageWarmer m_warmer;     // after m_text, which it warms and which outlives it
};

} // namespace

#ifdef ORV_FILEIO_POSIX

// A large file is read and decoded in segments on several threads, each segment cut right
// after an LF: an LF is never part of a two-byte character, it ends any lead byte before it,
// and the line end CR LF is whole on one side of it, so each segment decodes as it would in the
// whole. Each thread decodes its segment into a room of its own, learns where it goes once the
// segments before it have been decoded, copies it into the text and tells the runs, if any, of
// it. A text that outgrows the room made for it (lone CRs become CR LF) or a line much longer
// than a segment is read again the plain way.
class SegmentReader {
public:
    SegmentReader(const detail::InputFile& file, KeptBytes* kept, TextRuns* runs)
        : m_file(file), m_size(file.size()), m_kept(kept), m_runs(runs),
          m_count(size_t((m_size + kSegment - 1) / kSegment)), m_starts(m_count + 1, -1),
          m_lengths(m_count, -1), m_keptCodes(m_count) {}

    // The text, or nothing when it must be read the plain way; a failure of the file.
    core::Result<std::optional<QString>> read() {
        // No huge pages here. The threads write the text's pages first, in parallel; on a
        // virtual machine whose host takes idle memory back (ours), the first write of a huge
        // page holds its thread two to three times as long as that of the same memory in small
        // pages: a 1 GB file read in 0.72-0.78 s with them, 0.39-0.52 s without. Only memory
        // that another process has just let go is quicker in huge pages.
        m_text = QString(qsizetype(m_size) + 2, Qt::Uninitialized);
        m_starts[0] = 0;
        if (m_runs) {
            m_runs->start(m_text.constData(), m_count);
        }
        const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
        std::vector<std::thread> workers;
        try {
            for (unsigned i = 1; i < threads; ++i) {
                workers.emplace_back([this] { work(); });
            }
        } catch (const std::system_error&) {
            // A limit on processes or memory refuses threads: the segments are decoded by the
            // threads there are, this one at least.
        }
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        if (m_failure) {
            return *m_failure;
        }
        if (m_giveUp) {
            return std::optional<QString>();
        }
        m_text.truncate(m_starts[m_count]);
        if (m_kept) {
            for (std::vector<codec::KeptCode>& codes : m_keptCodes) {
                m_kept->codes.insert(m_kept->codes.end(), codes.begin(), codes.end());
            }
        }
        return std::optional<QString>(std::move(m_text));
    }

private:
    // Small enough that the threads' rooms add little to the peak memory of a read (the lines
    // of the text are found meanwhile); a line that runs this far past its segment's share of
    // the file makes the read start over the plain way.
    static constexpr qint64 kSegment = qint64(512) << 10;
    static constexpr qint64 kLongestTail = qint64(4) << 20;

    void work() {
        QByteArray bytes;
        KeptBytes ownKept;
        LineDecoder decoder(kSegment, m_kept ? &ownKept : nullptr);
        for (;;) {
            const size_t k = m_next.fetch_add(1);
            if (k >= m_count || stopped()) {
                return;
            }
            qsizetype length = 0;
            std::vector<codec::KeptCode> codes;
            if (!decodeSegment(k, bytes, decoder, ownKept, &length, codes)) {
                stop();
            }
            // Where this segment goes, once the ones before it have said their lengths. Whoever
            // says a length places every segment that it lets follow, so that the threads
            // waiting for them go on at once, not one after another as each wakes.
            qsizetype at = 0;
            {
                std::unique_lock lock(m_mutex);
                m_lengths[k] = length;
                const size_t placed = m_placed;
                while (!m_stopped && m_placed < m_count && m_lengths[m_placed] >= 0) {
                    const qsizetype end = m_starts[m_placed] + m_lengths[m_placed];
                    if (end > m_text.size()) {
                        m_giveUp = m_stopped = true; // the room is too small
                    } else {
                        m_starts[++m_placed] = end;
                    }
                }
                if (m_placed != placed || m_stopped) {
                    m_ready.notify_all();
                }
                m_ready.wait(lock, [&] { return m_placed > k || m_stopped; });
                if (m_stopped) {
                    return;
                }
                at = m_starts[k];
            }
            QChar* const place = m_text.data() + at;
            std::memcpy(place, decoder.decoded().constData(), size_t(length) * sizeof(QChar));
            for (codec::KeptCode& code : codes) {
                code.at += at;
            }
            m_keptCodes[k] = std::move(codes);
            if (m_runs && length > 0) {
                m_runs->run(k, QStringView(place, length), at);
            }
        }
    }

    // Reads segment k (from after the first LF of its share of the file, or the file's start,
    // to after the first LF at or after the next share, or the file's end) and decodes it; the
    // segment that reaches the file's end ends its last line too.
    bool decodeSegment(size_t k, QByteArray& bytes, LineDecoder& decoder, KeptBytes& ownKept,
                       qsizetype* length, std::vector<codec::KeptCode>& codes) {
        const qint64 from = qint64(k) * kSegment;
        const qint64 share = std::min(kSegment, m_size - from);
        bytes.resize(qsizetype(share));
        if (!readFully(from, bytes.data(), share)) {
            return false;
        }
        qsizetype start = 0;
        if (k > 0) {
            const qsizetype lf = bytes.indexOf('\n');
            if (lf < 0) {
                return true; // the segment before takes this share in
            }
            start = lf + 1;
        }
        // The tail: on to the first LF at or after the next share.
        qint64 at = from + share;
        bool reachesEnd = true;
        while (at < m_size) {
            constexpr qint64 kWindow = 64 * 1024;
            const qint64 n = std::min(kWindow, m_size - at);
            const qsizetype old = bytes.size();
            if (old - share > kLongestTail) {
                m_giveUp = true; // a line much longer than a segment
                return false;
            }
            bytes.resize(old + qsizetype(n));
            if (!readFully(at, bytes.data() + old, n)) {
                return false;
            }
            at += n;
            if (const qsizetype lf = bytes.indexOf('\n', old); lf >= 0) {
                bytes.truncate(lf + 1);
                reachesEnd = false;
                break;
            }
        }
        decoder.restart();
        ownKept.codes.clear();
        decoder.take(bytes.constData() + start, bytes.size() - start, true);
        if (reachesEnd) {
            decoder.endOpenLine();
        }
        *length = decoder.decoded().size();
        codes = std::move(ownKept.codes);
        return true;
    }

    bool readFully(qint64 offset, char* data, qint64 size) {
        while (size > 0) {
            const core::Result<qint64> got = m_file.readAt(offset, data, size);
            if (!got) {
                const std::lock_guard lock(m_mutex);
                if (!m_failure) {
                    m_failure = got.failure();
                }
                return false;
            }
            if (got.value() == 0) {
                m_giveUp = true; // the file became shorter
                return false;
            }
            offset += got.value();
            data += got.value();
            size -= got.value();
        }
        return true;
    }

    bool stopped() {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_ready.notify_all();
    }

    const detail::InputFile& m_file;
    const qint64 m_size;
    KeptBytes* m_kept;
    TextRuns* m_runs; // or null
    const size_t m_count;
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<qsizetype> m_starts;  // where each segment goes; -1 until known
    std::vector<qsizetype> m_lengths; // each segment's decoded length; -1 until known
    size_t m_placed = 0;              // segments [0, m_placed) have their places
    std::vector<std::vector<codec::KeptCode>> m_keptCodes;
    std::optional<core::Failure> m_failure;
    std::atomic<bool> m_giveUp{false};
    bool m_stopped = false;
    QString m_text;
};

// Files of this size or more are read in segments.
constexpr qint64 kReadInSegments = qint64(32) << 20;

#endif

core::Result<QString> ReadTextFile(const QString& path) {
    return ReadTextFile(path, nullptr);
}

core::Result<QString> ReadTextFile(const QString& path, KeptBytes* kept) {
    return ReadTextFile(path, kept, nullptr);
}

core::Result<QString> ReadTextFile(const QString& path, KeptBytes* kept, TextRuns* runs) {
    if (kept) {
        kept->codes.clear();
    }
    if (const QString problem = detail::pathProblem(path); !problem.isEmpty()) {
        return core::Failure{whatFailed(FileAccess::Read), path, problem};
    }
    detail::InputFile file(path);
    if (core::Status opened = file.open(); !opened) {
        return opened.failure();
    }
    // The text is made room for at once, two bytes a character for each byte of the file; room
    // that memory cannot hold is refused before it is asked for, since a kernel that promises
    // memory it does not have ends the process that touches it. An allocation that fails all
    // the same is a failure to report too. The file is closed on every return.
    const QString tooLarge = QStringLiteral("ファイルが大きすぎて、メモリに読み込めません。");
    const qint64 needed = (qMax<qint64>(file.size(), 0) + 2) * qint64(sizeof(QChar)) + kReadPiece;
    if (const qint64 available = detail::probeMemory(); available >= 0 && needed > available) {
        return core::Failure{whatFailed(FileAccess::Read), path, tooLarge};
    }
    try {
#ifdef ORV_FILEIO_POSIX
        if (file.size() >= kReadInSegments && std::thread::hardware_concurrency() > 1) {
            SegmentReader reader(file, kept, runs);
            core::Result<std::optional<QString>> read = reader.read();
            if (read && read.value()) {
                return std::move(*read.value());
            }
            if (runs) {
                runs->discard();
            }
            if (!read) {
                return read.failure();
            }
            if (kept) {
                kept->codes.clear();
            }
        }
#endif
        LineDecoder decoder(file.size(), kept);
        QByteArray piece(kReadPiece, Qt::Uninitialized);
        qsizetype carried = 0;
        for (;;) {
            const core::Result<qint64> got =
                file.read(piece.data() + carried, kReadPiece - carried);
            if (!got) {
                return got.failure();
            }
            const bool atEnd = got.value() == 0;
            const qsizetype size = carried + qsizetype(got.value());
            carried = decoder.take(piece.constData(), size, atEnd);
            if (atEnd) {
                break;
            }
            std::memmove(piece.data(), piece.constData() + size - carried, size_t(carried));
        }
        return decoder.finish();
    } catch (const std::bad_alloc&) {
        return core::Failure{whatFailed(FileAccess::Read), path, tooLarge};
    }
}

core::Status WriteTextFile(const QString& path, QStringView text) {
    return WriteTextFile(path, WholeText(text));
}

namespace {

core::Status writeWhole(const QString& path, const TextPieces& text, bool threads, bool* replaced) {
    detail::OutputFile file(path);
    if (core::Status opened = file.open(); !opened) {
        return opened;
    }
#ifdef ORV_FILEIO_POSIX
    if (std::optional<core::Status> written =
            threads ? detail::writeInSegments(file, text, replaced) : std::nullopt) {
        if (!*written) {
            return *written;
        }
        return file.commit();
    }
#endif
    if (file.inPlace()) {
        // The old file is written itself: room for all of the new bytes first, so that a full
        // disk fails before one of them is written.
        qint64 size = 0;
        (void)encodePieces(text, [&](const char*, qint64 n) {
            size += n;
            return core::success();
        });
        if (core::Status reserved = file.reserve(size); !reserved) {
            return reserved;
        }
    }
    if (core::Status written = encodePieces(
            text, [&](const char* bytes, qint64 n) { return file.write(bytes, n); }, true,
            replaced);
        !written) {
        return written;
    }
    return file.commit();
}

} // namespace

core::Status WriteTextFile(const QString& path, const TextPieces& text, WriteOptions options) {
    if (const QString problem = detail::pathProblem(path); !problem.isEmpty()) {
        return core::Failure{whatFailed(FileAccess::Write), path, problem};
    }
    // Memory that runs out on the way is a failure to report; the old file stays (or gets its
    // bytes back) as after any failure.
    try {
        bool replaced = false;
        core::Status written = writeWhole(path, text, options.threads, &replaced);
        if (written && options.whole) {
            *options.whole = !replaced;
        }
        return written;
    } catch (const std::bad_alloc&) {
        return core::Failure{whatFailed(FileAccess::Write), path,
                             detail::systemReason(ENOMEM, FileAccess::Write)};
    }
}

} // namespace orv::textfile
