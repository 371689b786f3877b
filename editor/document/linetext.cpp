/*
 * Stores one line as a list of strings and does its reads and edits on that list. insert, remove
 * and split find their chunk by adding up sizes from the front (chunkBefore), change or recut it,
 * and correct m_size; append moves the other line's chunks in behind. An edit that leaves the list
 * form in use ends in normalize on the chunks it touched, which restores the size limits and
 * rejoins parted pairs. m_size has to be right before that call, since normalize decides by it
 * whether the line becomes one string again.
 */
#include "editor/document/linetext.h"

#include <algorithm>
#include <iterator>

namespace orv::editor::document {

namespace {

// The parts, one after the other, as chunks of about `chunk` characters (evenly cut, so that
// none is much smaller), never between the halves of a surrogate pair.
std::vector<QString> chunksOf(std::initializer_list<QStringView> parts, qsizetype total,
                              qsizetype chunk) {
    const qsizetype count = std::max<qsizetype>(1, (total + chunk - 1) / chunk);
    std::vector<QString> chunks;
    chunks.reserve(size_t(count));
    auto part = parts.begin();
    qsizetype inPart = 0;
    const auto skipEmpty = [&] {
        while (part != parts.end() && inPart == part->size()) {
            ++part;
            inPart = 0;
        }
    };
    qsizetype done = 0;
    for (qsizetype k = 1; k <= count; ++k) {
        // Taken from the total each time, so that rounding does not add up: 10 characters at chunk
        // 4 make 3 chunks, ending at 3, 6 and 10.
        qsizetype target = total * k / count;
        QString c;
        c.reserve(target - done + 1);
        while (done < target) {
            skipEmpty();
            const qsizetype take = std::min(target - done, part->size() - inPart);
            c.append(part->sliced(inPart, take));
            inPart += take;
            done += take;
        }
        skipEmpty();
        // The low half may lie in the next part, which skipEmpty has just moved to. The chunk
        // after this one gets one character less, as targets count from the start of the text.
        if (done < total && !c.isEmpty() && c.back().isHighSurrogate() &&
            part->at(inPart).isLowSurrogate()) {
            c.append(part->at(inPart));
            ++inPart;
            ++done;
        }
        // A total of 0 still gives one empty chunk. Later, a chunk is empty when the low half
        // taken by the one before already reached its target, as can happen with chunk 1.
        if (!c.isEmpty() || chunks.empty())
            chunks.push_back(std::move(c));
    }
    return chunks;
}

bool cutsPair(const QString& before, const QString& after) {
    return !before.isEmpty() && !after.isEmpty() && before.back().isHighSurrogate() &&
           after.front().isLowSurrogate();
}

} // namespace

// m_size is read before the body moves `text` away, and m_chunk is at least 1 because chunksOf
// divides by it.
LineText::LineText(QString text, int chunk) : m_size(text.size()), m_chunk(std::max(chunk, 1)) {
    if (m_size <= maxChunk()) {
        m_chunks.push_back(std::move(text));
    } else {
        m_chunks = chunksOf({QStringView(text)}, m_size, m_chunk);
    }
}

LineText::LineText(std::initializer_list<QStringView> parts, int chunk)
    : m_chunk(std::max(chunk, 1)) {
    for (QStringView p : parts)
        m_size += p.size();
    if (m_size <= maxChunk()) {
        QString s;
        s.reserve(m_size);
        for (QStringView p : parts)
            s.append(p);
        m_chunks.push_back(std::move(s));
    } else {
        m_chunks = chunksOf(parts, m_size, m_chunk);
    }
}

QString LineText::toString() const {
    if (isFlat())
        return m_chunks.front();
    QString s;
    s.reserve(m_size);
    for (const QString& c : m_chunks)
        s.append(c);
    return s;
}

void LineText::appendTo(QString& out, qsizetype from, qsizetype count) const {
    qsizetype start = 0;
    // With from + 1, a place on a boundary finds the chunk that starts there, not the one that
    // ends there. In later chunks `at` is 0, as `from` has advanced along with `start`.
    for (size_t i = chunkBefore(from + 1, &start); i < m_chunks.size() && count > 0; ++i) {
        const QString& c = m_chunks[i];
        const qsizetype at = std::max<qsizetype>(0, from - start);
        const qsizetype take = std::min(count, c.size() - at);
        if (take > 0) {
            out.append(QStringView(c).sliced(at, take));
            count -= take;
            from += take;
        }
        start += c.size();
    }
}

// With chunks of 5 and 5, place 5 gives the first chunk (start 0) and place 6 the second (start
// 5). The walk stops at the last chunk, so a place beyond the end gives that one.
size_t LineText::chunkBefore(qsizetype at, qsizetype* start) const {
    qsizetype s = 0;
    size_t i = 0;
    while (i + 1 < m_chunks.size() && s + m_chunks[i].size() < at) {
        s += m_chunks[i].size();
        ++i;
    }
    *start = s;
    return i;
}

void LineText::insert(qsizetype at, QStringView text) {
    if (text.isEmpty())
        return;
    if (isFlat() && m_size + text.size() <= maxChunk()) {
        m_chunks.front().insert(at, text);
        m_size += text.size();
        return;
    }
    qsizetype start = 0;
    const size_t i = chunkBefore(at, &start);
    QString& c = m_chunks[i];
    const qsizetype offset = at - start;
    if (c.size() + text.size() <= maxChunk()) {
        // QString::insert takes a text that lies in the string itself; one in another chunk
        // stays where it is, as only this chunk changes.
        c.insert(offset, text);
        m_size += text.size();
        // Even a short text can leave a high half at the chunk's end with its low half at the
        // start of the next.
        normalize(i, i + 1);
        return;
    }
    const QString copy = text.toString(); // it may lie in a chunk that is about to move
    std::vector<QString> made =
        chunksOf({QStringView(c).first(offset), QStringView(copy), QStringView(c).sliced(offset)},
                 c.size() + copy.size(), m_chunk);
    const size_t added = made.size();
    // `c` refers to this element, so `made` had to be built from it before the erase.
    m_chunks.erase(m_chunks.begin() + qsizetype(i));
    m_chunks.insert(m_chunks.begin() + qsizetype(i), std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
    m_size += copy.size();
    normalize(i, i + added);
}

// The range has to lie within the line, as m_size drops by the whole count.
void LineText::remove(qsizetype at, qsizetype count) {
    if (count <= 0)
        return;
    if (isFlat()) {
        m_chunks.front().remove(at, count);
        m_size -= count;
        return;
    }
    qsizetype start = 0;
    size_t i = chunkBefore(at + 1, &start);
    const size_t first = i;
    qsizetype left = count;
    // With chunks of 5, 5 and 5, remove(3, 6) takes 2 from the first, which puts `start` at 3, so
    // `from` is 0 in the second and 4 go there. Chunks emptied here stay in the list until
    // normalize.
    while (left > 0 && i < m_chunks.size()) {
        QString& c = m_chunks[i];
        const qsizetype from = at - start;
        const qsizetype take = std::min(left, c.size() - from);
        c.remove(from, take);
        left -= take;
        start += c.size(); // where the next chunk starts now
        ++i;
    }
    m_size -= count;
    normalize(first, i);
}

LineText LineText::split(qsizetype at) {
    LineText rest(QString(), m_chunk);
    if (at >= m_size)
        return rest;
    if (isFlat()) {
        rest = LineText(m_chunks.front().sliced(at), m_chunk);
        m_chunks.front().truncate(at);
        m_size = at;
        return rest;
    }
    qsizetype start = 0;
    const size_t i = chunkBefore(at + 1, &start);
    // 0 when the cut falls between two chunks; chunk i is then left empty here for normalize to
    // drop.
    const qsizetype offset = at - start;
    rest.m_chunks.clear();
    rest.m_chunks.push_back(m_chunks[i].sliced(offset));
    rest.m_chunks.insert(rest.m_chunks.end(),
                         std::make_move_iterator(m_chunks.begin() + qsizetype(i) + 1),
                         std::make_move_iterator(m_chunks.end()));
    // The strings after chunk i have been moved from, so they go; the tail of chunk i was copied
    // out before it is truncated.
    m_chunks.resize(i + 1);
    m_chunks[i].truncate(offset);
    rest.m_size = m_size - at;
    m_size = at;
    normalize(i, i + 1);
    rest.normalize(0, 1);
    return rest;
}

void LineText::append(LineText&& other) {
    if (other.m_size == 0)
        return;
    if (isFlat() && other.isFlat() && m_size + other.m_size <= maxChunk()) {
        m_chunks.front().append(other.m_chunks.front());
        m_size += other.m_size;
        return;
    }
    const size_t junction = m_chunks.size();
    m_chunks.insert(m_chunks.end(), std::make_move_iterator(other.m_chunks.begin()),
                    std::make_move_iterator(other.m_chunks.end()));
    m_size += other.m_size;
    // The other line stays usable as an empty one: flat() reads the first chunk, so there has to
    // be one.
    other.m_chunks.assign(1, QString());
    other.m_size = 0;
    normalize(junction - 1, junction + 1);
}

// chunksOf copies the characters before the erase. Callers use the number returned to widen their
// range over the new chunks.
size_t LineText::cut(size_t i) {
    std::vector<QString> made = chunksOf({QStringView(m_chunks[i])}, m_chunks[i].size(), m_chunk);
    const size_t added = made.size();
    m_chunks.erase(m_chunks.begin() + qsizetype(i));
    m_chunks.insert(m_chunks.begin() + qsizetype(i), std::make_move_iterator(made.begin()),
                    std::make_move_iterator(made.end()));
    return added;
}

void LineText::normalize(size_t from, size_t to) {
    // A line this short becomes one string, which has no boundaries left to look at.
    if (m_size <= maxChunk()) {
        if (!isFlat())
            m_chunks.assign(1, toString());
        return;
    }
    from = from > 0 ? from - 1 : 0;
    to = std::min(to + 1, m_chunks.size());
    // Backwards, so that an erase does not shift the indexes still to come. The line is longer
    // than maxChunk() here, so at least one chunk remains.
    for (size_t i = to; i-- > from;) {
        if (m_chunks[i].isEmpty()) {
            m_chunks.erase(m_chunks.begin() + qsizetype(i));
            --to;
        }
    }
    for (size_t i = from; i < to; ++i) {
        // At the default chunk of 4096 the limit is 16385: a chunk of 20000 becomes 5 of 4000, and
        // `i` steps over them.
        if (m_chunks[i].size() > maxChunk() + 1) {
            const size_t added = cut(i);
            to += added - 1;
            i += added - 1;
        }
    }
    // A small chunk joins its smaller neighbour (cut again if that makes it too large).
    for (size_t i = from; i < to && m_chunks.size() > 1;) {
        if (m_chunks[i].size() >= minChunk()) {
            ++i;
            continue;
        }
        const bool right =
            i + 1 < m_chunks.size() && (i == 0 || m_chunks[i + 1].size() < m_chunks[i - 1].size());
        const size_t a = right ? i : i - 1;
        m_chunks[a].append(m_chunks[a + 1]);
        m_chunks.erase(m_chunks.begin() + qsizetype(a) + 1);
        // The range keeps the merged chunk even if its neighbour lay outside, and `from` moves
        // back after a join to the left, so that the pass over pairs sees its edges.
        to = std::max(to - 1, a + 1);
        from = std::min(from, a);
        // A chunk of 1000 joined to one of 16384 makes 17384, cut into 5 of about 3477.
        if (m_chunks[a].size() > maxChunk() + 1) {
            const size_t added = cut(a);
            to += added - 1;
        }
        // The result is looked at again, since two small chunks can make one that is still too
        // small.
        i = a;
    }
    // No chunk ends between the halves of a pair: the low half joins the chunk before.
    for (size_t i = std::max<size_t>(from, 1); i < std::min(to + 1, m_chunks.size()); ++i) {
        if (!cutsPair(m_chunks[i - 1], m_chunks[i]))
            continue;
        const size_t before = i - 1;
        m_chunks[before].append(m_chunks[i].front());
        m_chunks[i].remove(0, 1);
        // The boundary after chunk `resume` is the next one looked at.
        size_t resume = i;
        // The chunk was only the low half. The chunk before now meets the one that followed, so
        // that new boundary comes next.
        if (m_chunks[i].isEmpty()) {
            m_chunks.erase(m_chunks.begin() + qsizetype(i));
            resume = before;
        }
        if (m_chunks[before].size() > maxChunk() + 1) {
            const size_t added = cut(before);
            to += added - 1;
            resume = before + added - 1;
        }
        i = resume;
    }
}

// Chunks under minChunk() are not reported. An empty chunk passes only as the single chunk of an
// empty line.
bool LineText::checkConsistency() const {
    if (m_chunks.empty())
        return false;
    if (m_size <= maxChunk() && !isFlat())
        return false;
    qsizetype total = 0;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        const QString& c = m_chunks[i];
        if (c.size() > maxChunk() + 1 || (c.isEmpty() && !isFlat()))
            return false;
        if (i > 0 && cutsPair(m_chunks[i - 1], c))
            return false;
        total += c.size();
    }
    return total == m_size;
}

} // namespace orv::editor::document
