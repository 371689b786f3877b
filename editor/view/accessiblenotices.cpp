/*
 * Merges adjoining removals and insertions into one pending change, an offset with the old and the
 * new characters there, and turns it into Qt accessibility events. An edit that does not adjoin
 * sends the pending change first, even while held. The caret and anchor of the last telling are
 * kept, and a selection event comes from comparing the present ones with them. What was gathered
 * is dropped after telling even when accessibility is not active.
 */
#include "editor/view/accessiblenotices.h"

#include <QAccessible>

namespace orv::editor::view {

AccessibleNotices::AccessibleNotices(QObject* object, std::function<Caret()> caret)
    : m_object(object), m_caret(std::move(caret)) {}

void AccessibleNotices::release() {
    if (--m_holds == 0)
        tell();
}

void AccessibleNotices::removed(qsizetype offset, const QString& text) {
    if (m_whole)
        return;
    // A removal next to the one before, with nothing inserted yet, continues it.
    if (m_at >= 0 && m_inserted.isEmpty() && offset == m_at) {
        m_removed += text;
    } else if (m_at >= 0 && m_inserted.isEmpty() && offset + text.size() == m_at) {
        // Backspacing removes "b" at 5 and then "a" at 4, which gathers as "ab" at 4.
        m_removed.prepend(text);
        m_at = offset;
    } else {
        // A removal that follows an insertion ends the pending change even at the same place,
        // because a change holds its removal before its insertion.
        if (m_at >= 0)
            tellChange();
        m_at = offset;
        m_removed = text;
    }
    if (m_removed.size() > kMaxChange)
        changedWhole();
}

void AccessibleNotices::inserted(qsizetype offset, const QString& text) {
    if (m_whole)
        return;
    // An insertion right after what was inserted (or at the place of a removal) continues it.
    if (m_at >= 0 && offset != m_at + m_inserted.size())
        tellChange();
    if (m_at < 0)
        m_at = offset;
    // With m_at 4 and "xy" already inserted, an insertion at 6 is appended here, while one at 5
    // has first sent the earlier change.
    m_inserted += text;
    if (m_inserted.size() > kMaxChange)
        changedWhole();
}

void AccessibleNotices::changedWhole() {
    // Later edits are ignored from here until tellChange() or reset() clears the flag.
    m_whole = true;
    m_removed.clear();
    m_inserted.clear();
}

void AccessibleNotices::tellChange() {
    if (QAccessible::isActive()) {
        if (m_whole) {
            QAccessibleEvent event(m_object, QAccessible::TextUpdated);
            QAccessible::updateAccessibility(&event);
        } else if (m_removed.isEmpty() && !m_inserted.isEmpty()) {
            QAccessibleTextInsertEvent event(m_object, int(m_at), m_inserted);
            QAccessible::updateAccessibility(&event);
        } else if (m_inserted.isEmpty() && !m_removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(m_object, int(m_at), m_removed);
            QAccessible::updateAccessibility(&event);
        } else if (!m_removed.isEmpty()) {
            QAccessibleTextUpdateEvent event(m_object, int(m_at), m_removed, m_inserted);
            QAccessible::updateAccessibility(&event);
        }
    }
    m_at = -1;
    m_removed.clear();
    m_inserted.clear();
    m_whole = false;
}

void AccessibleNotices::tell() {
    if (m_holds > 0)
        return;
    if (m_at >= 0 || m_whole)
        tellChange();
    const Caret now = m_caret();
    const bool active = QAccessible::isActive();
    if (m_caretMoved && active) {
        QAccessibleTextCursorEvent event(m_object, int(now.position));
        QAccessible::updateAccessibility(&event);
    }
    m_caretMoved = false;
    const bool had = m_told.anchor != m_told.position;
    const bool has = now.anchor != now.position;
    if (active &&
        (had != has || (has && (now.position != m_told.position || now.anchor != m_told.anchor)))) {
        // When a selection has ended, both offsets are the caret's, so the event carries an empty
        // range.
        QAccessibleTextSelectionEvent event(m_object, int(qMin(now.anchor, now.position)),
                                            int(qMax(now.anchor, now.position)));
        event.setCursorPosition(int(now.position));
        QAccessible::updateAccessibility(&event);
    }
    m_told = now;
}

void AccessibleNotices::reset() {
    m_at = -1;
    m_removed.clear();
    m_inserted.clear();
    m_whole = false;
    m_caretMoved = false;
    m_told = m_caret();
}

} // namespace orv::editor::view
