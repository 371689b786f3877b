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
    if (entry != m_entries.begin())
        m_entries.splice(m_entries.begin(), m_entries, entry);
    return entry->layout.get();
}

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
        if ((entry->line >= change.first && entry->line <= change.last) ||
            entry->layout->isLong()) {
            m_index.remove(entry->line);
            entry = m_entries.erase(entry);
            continue;
        }
        if (entry->line > change.last && change.delta != 0) {
            entry->line += change.delta;
            moved = true;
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
