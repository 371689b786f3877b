#pragma once

#include "editor/view/linelayout.h"

#include <QHash>

#include <list>
#include <memory>

namespace orv::editor::document {
class LineBuffer;
} // namespace orv::editor::document

namespace orv::editor::view {

// The characters of line `line` of `buffer` as they are at each read, for a long line's layout.
LineLayout::Reader lineReader(const document::LineBuffer& buffer, qsizetype line);

// The layouts of the document box's lines that were drawn or asked about, each kept for its
// line as the text changes around it: an edit drops the layouts of the lines that it changed,
// and the layouts of the lines after them move with their lines instead of being made again.
// When the cache is full, the layout used least recently goes.
//
// The cache follows a line buffer by its revisions: having seen revision n, it can follow
// revision n + 1 by the buffer's last change; anything else (a whole new text, an edit that it
// was not shown) drops every layout, so that a layout is never kept for a line that is no
// longer what it was laid out from. A long line's layout reads the buffer's characters (through
// lineReader()); an edit of its characters alone is handed to it (LineLayout::edit()), so that
// a key in a long line lays out one piece of it again.
class LayoutCache {
public:
    static constexpr int kDefaultCapacity = 512;

    explicit LayoutCache(int capacity = kDefaultCapacity);
    LayoutCache(const LayoutCache&) = delete;
    LayoutCache& operator=(const LayoutCache&) = delete;
    ~LayoutCache();

    // The layout held for `line`, or null; one found counts as used.
    LineLayout* find(qsizetype line);
    // Keeps `layout` for `line` in place of one held, the least recently used going when the
    // cache is full. The layout stays valid until the next insert(), follow(), reset() or
    // clear().
    LineLayout* insert(qsizetype line, std::unique_ptr<LineLayout> layout);

    // Brings the cache in step with the buffer's text (see above).
    void follow(const document::LineBuffer& buffer);
    // Drops every layout; the cache is in step with `buffer` afterwards.
    void reset(const document::LineBuffer& buffer);
    // Drops every layout (the font or the input method's preedit changed), staying in step.
    void clear();

    // Whether a layout is held for `line`, without counting as use.
    bool contains(qsizetype line) const { return m_index.contains(line); }
    qsizetype size() const { return m_index.size(); }
    int capacity() const { return m_capacity; }

private:
    struct Entry {
        qsizetype line;
        std::unique_ptr<LineLayout> layout;
    };
    using Entries = std::list<Entry>;

    int m_capacity;
    // The most recently used first.
    Entries m_entries;
    QHash<qsizetype, Entries::iterator> m_index;
    // The buffer's revision that the layouts were made for, while m_inStep.
    quint64 m_revision = 0;
    bool m_inStep = false;
};

} // namespace orv::editor::view
