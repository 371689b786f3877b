#pragma once

#include <QString>
#include <QStringView>

#include <initializer_list>
#include <vector>

namespace orv::editor::document {

// The characters of one edited line. A line of ordinary length is one string; a long line is
// kept in chunks of about `chunk` characters, so that an edit anywhere in it moves the
// characters of one chunk and not the rest of the line, and a copy of it (a snapshot's)
// shares the chunks, each copied only when an edit changes it.
//
// Chunks hold at most 4 × chunk characters (one more where that keeps a surrogate pair in one
// chunk: no chunk ends between the two halves of a pair), and a line of at most that many is
// one chunk. Under chunk / 4, a chunk joins a neighbour.
class LineText {
public:
    static constexpr int kDefaultChunk = 4096;

    explicit LineText(QString text = QString(), int chunk = kDefaultChunk);
    // The parts one after the other, cut into chunks as they are copied.
    LineText(std::initializer_list<QStringView> parts, int chunk);

    qsizetype size() const { return m_size; }
    int chunkSize() const { return m_chunk; }
    // Whether the line is one string, which flat() gives.
    bool isFlat() const { return m_chunks.size() == 1; }
    QStringView flat() const { return m_chunks.front(); }
    QString toString() const;
    // Appends the characters [from, from + count) to `out`.
    void appendTo(QString& out, qsizetype from, qsizetype count) const;

    // Calls f(QStringView) with each chunk in order until it returns false; false then.
    template <class F> bool forEachChunk(F f) const {
        for (const QString& c : m_chunks) {
            if (!c.isEmpty() && !f(QStringView(c)))
                return false;
        }
        return true;
    }

    // `text` may be a view into this line's own characters.
    void insert(qsizetype at, QStringView text);
    void remove(qsizetype at, qsizetype count);
    void truncate(qsizetype at) { remove(at, m_size - at); }
    // Keeps [0, at) and gives back the rest, each chunk moved, not copied.
    LineText split(qsizetype at);
    // The other line's characters after these, its chunks moved, not copied.
    void append(LineText&& other);

    // Chunk sizes within bounds, their sum the size, no pair cut. For tests.
    bool checkConsistency() const;

private:
    qsizetype maxChunk() const { return qsizetype(4) * m_chunk; }
    qsizetype minChunk() const { return qMax(1, m_chunk / 4); }
    // The chunk that holds the place before `at` (the first chunk for 0), and its start.
    size_t chunkBefore(qsizetype at, qsizetype* start) const;
    // Brings the chunks [from, to) and their neighbours within bounds after an edit.
    void normalize(size_t from, size_t to);
    // Replaces chunk i by chunks of about m_chunk characters; the number of chunks made.
    size_t cut(size_t i);

    std::vector<QString> m_chunks; // never empty
    qsizetype m_size = 0;
    int m_chunk;
};

} // namespace orv::editor::document
