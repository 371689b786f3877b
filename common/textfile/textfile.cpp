#include "common/textfile/textfile.h"

#include "common/codec/cp932.h"
#include "common/core/hugepages.h"
#include "common/textfile/fileio.h"
#include "common/textfile/systemreason.h"

#include <cstring>
#include <new>

namespace orv::textfile {

namespace {

using detail::FileAccess;

// Pieces in which files are read and texts encoded: the whole text is held once, as
// characters, never a second time as bytes.
constexpr qsizetype kReadPiece = 512 * 1024;
constexpr qsizetype kEncodePiece = 64 * 1024;

using detail::whatFailed;

// Encodes the text piece by piece, followed by CR LF, and hands each piece of bytes to sink
// (a call that takes the bytes and their size and gives a Status), stopping at its failure.
template <typename Sink> core::Status encodePieces(QStringView text, Sink&& sink) {
    QByteArray bytes(2 * kEncodePiece + 2, Qt::Uninitialized);
    codec::EncodeState state;
    qsizetype done = 0;
    bool last = false;
    while (!last) {
        qsizetype count = qMin(kEncodePiece, text.size() - done);
        last = done + count == text.size();
        if (!last && QChar::isHighSurrogate(text[done + count - 1].unicode())) {
            --count; // keep a surrogate pair in one piece
        }
        char* end = codec::encodeInto(text.sliced(done, count), bytes.data(), &state);
        done += count;
        if (last) {
            *end++ = '\r';
            *end++ = '\n';
        }
        if (core::Status taken = sink(bytes.constData(), qint64(end - bytes.constData())); !taken) {
            return taken;
        }
    }
    return core::success();
}

// Decodes a file's bytes piece by piece into one text: each line, ended by CR LF, a lone CR
// or the end of the file, is followed by CR LF; a lone LF stays in its line.
class LineDecoder {
public:
    explicit LineDecoder(qint64 expectedBytes)
        : m_text(qsizetype(qMax<qint64>(expectedBytes, 0)) + 2, Qt::Uninitialized) {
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
            char16_t* const outEnd =
                codec::decodeInto(QByteArrayView(p, lineEnd - p), out, cr || atEnd, &used);
            if (outEnd != out) {
                m_lineOpen = true;
            }
            m_length += outEnd - out;
            if (!cr) {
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
        return 0;
    }

    QString finish() {
        if (m_lineOpen) {
            reserve(2);
            appendLineEnd();
        }
        m_text.truncate(m_length);
        return std::move(m_text);
    }

private:
    char16_t* data() { return reinterpret_cast<char16_t*>(m_text.data()); }

    void reserve(qsizetype more) {
        if (m_text.size() - m_length < more) {
            m_text.resize(qMax(m_text.size() + m_text.size() / 2, m_length + more));
        }
    }

    void appendLineEnd() {
        char16_t* const out = data() + m_length;
        out[0] = u'\r';
        out[1] = u'\n';
        m_length += 2;
        m_lineOpen = false;
    }

    QString m_text; // its size is the room; m_length characters are decoded
    qsizetype m_length = 0;
    bool m_afterCr = false;  // the last piece ended in CR: an LF that follows belongs to it
    bool m_lineOpen = false; // characters were decoded since the last line end
};

} // namespace

core::Result<QString> ReadTextFile(const QString& path) {
    if (const QString problem = detail::pathProblem(path); !problem.isEmpty()) {
        return core::Failure{whatFailed(FileAccess::Read), path, problem};
    }
    detail::InputFile file(path);
    if (core::Status opened = file.open(); !opened) {
        return opened.failure();
    }
    // The text is made room for at once; a file too large for memory is a failure to report,
    // not the end of the program. The file is closed on every return.
    try {
        LineDecoder decoder(file.size());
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
        return core::Failure{whatFailed(FileAccess::Read), path,
                             QStringLiteral("ファイルが大きすぎて、メモリに読み込めません。")};
    }
}

core::Status WriteTextFile(const QString& path, QStringView text) {
    if (const QString problem = detail::pathProblem(path); !problem.isEmpty()) {
        return core::Failure{whatFailed(FileAccess::Write), path, problem};
    }
    detail::OutputFile file(path);
    if (core::Status opened = file.open(); !opened) {
        return opened;
    }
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
    if (core::Status written =
            encodePieces(text, [&](const char* bytes, qint64 n) { return file.write(bytes, n); });
        !written) {
        return written;
    }
    return file.commit();
}

} // namespace orv::textfile
