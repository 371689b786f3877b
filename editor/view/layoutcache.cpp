/*
 * Keeps line layouts in a list ordered by use and finds them through a hash from line number to
 * list position. Lookups bring an entry to the front and inserts evict from the back. After an
 * edit, follow() reads the buffer's last change and drops, patches or renumbers the entries, so it
 * has to run before layouts are looked up again. The list and the hash must change together.
 */
#include "editor/view/layoutcache.h"

#include "editor/document/linebuffer.h"

#include <algorithm>

namespace orv::editor::view {

LayoutCache::LayoutCache(int capacity) : m_capacity(std::max(capacity, 1)) {}

LayoutCache::~LayoutCache() = default;

LineLayout* LayoutCache::find(qsizetype line) {
    const auto found = m_index.constFind(line);
    if (found == m_index.constEnd())
        return nullptr;
    const Entries::iterator entry = found.value();
    // Splicing moves the node without invalidating its iterator, so the index needs no update.
    if (entry != m_entries.begin())
        m_entries.splice(m_entries.begin(), m_entries, entry);
    return entry->layout.get();
}

// An entry held for the same line goes first, so replacing a line in a full cache evicts no other.
LineLayout* LayoutCache::insert(qsizetype line, std::unique_ptr<LineLayout> layout) {
    if (const auto found = m_index.constFind(line); found != m_index.constEnd()) {
        m_entries.erase(found.value());
        m_index.erase(found);
    }
    while (m_index.size() >= m_capacity) {
        m_index.remove(m_entries.back().line);
        m_entries.pop_back();
    }
    m_entries.push_front({line, std::move(layout)});
    m_index.insert(line, m_entries.begin());
    return m_entries.front().layout.get();
}

// The line's start is looked up at each read, so a new reader is needed only when the line's
// number changes.
LineLayout::Reader lineReader(const document::LineBuffer& buffer, qsizetype line) {
    return [&buffer, line](qsizetype from, qsizetype count) {
        return buffer.text(buffer.lineStart(line) + from, count);
    };
}

void LayoutCache::follow(const document::LineBuffer& buffer) {
    if (m_inStep && buffer.revision() == m_revision)
        return;
    const document::LineChange& change = buffer.lastChange();
    if (!m_inStep || change.whole || change.revision != m_revision + 1) {
        reset(buffer);
        return;
    }
    m_revision = change.revision;
    bool moved = false;
    for (auto entry = m_entries.begin(); entry != m_entries.end();) {
        LineLayout& layout = *entry->layout;
        // With first 10, last 12 and delta -2, entries 10 to 12 are handled here and entry 13
        // becomes 11 below.
        if (entry->line >= change.first && entry->line <= change.last) {
            // An edit of a long line's characters alone (its end and the lines around it as
            // they were) changes a piece of its layout; any other drops the layout.
            const bool inside =
                layout.isLong() && change.first == change.last && change.delta == 0 &&
                buffer.lineLength(entry->line) == layout.length() - change.removed + change.added;
            const qsizetype column = change.position - buffer.lineStart(entry->line);
            if (inside && column >= 0 && column + change.removed <= layout.length()) {
                layout.edit(column, change.removed, change.added);
                ++entry;
                continue;
            }
            m_index.remove(entry->line);
            entry = m_entries.erase(entry);
            continue;
        }
        if (entry->line > change.last && change.delta != 0) {
            entry->line += change.delta;
            moved = true;
            if (layout.isLong())
                layout.setReader(lineReader(buffer, entry->line));
        }
        ++entry;
    }
    if (moved) {
        m_index.clear();
        for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry)
            m_index.insert(entry->line, entry);
    }
}

void LayoutCache::reset(const document::LineBuffer& buffer) {
    clear();
    m_revision = buffer.revision();
    m_inStep = true;
}

void LayoutCache::clear() {
    m_index.clear();
    m_entries.clear();
}

} // namespace orv::editor::view
