#pragma once

#include <QString>

#include <functional>

class QObject;

namespace orv::editor::view {

// What the document box tells a screen reader, in the offsets that it counts (each line end
// one character), as a plain text box tells it: one event for the text of one operation (an
// insertion, a removal, or an update when both), then the caret if it moved, then the
// selection when one starts, changes or ends. While held (a key, a click, an edit of several
// steps), what happens is gathered and told when the last hold is released.
class AccessibleNotices {
public:
    struct Caret {
        qsizetype position;
        qsizetype anchor;
    };
    AccessibleNotices(QObject* object, std::function<Caret()> caret);

    void hold() { ++m_holds; }
    void release();
    // A removal before it happens, and an insertion after it, with their characters.
    void removed(qsizetype offset, const QString& text);
    void inserted(qsizetype offset, const QString& text);
    // A change too large to hand over as characters: told as a change of the whole text.
    void changedWhole();
    void caretMoved(bool moved = true) { m_caretMoved = moved; }
    // Tells what was gathered unless held.
    void tell();
    // Forgets what was gathered and takes the caret as told (a new text).
    void reset();

    // The largest change that is handed over as its characters.
    static constexpr qsizetype kMaxChange = 100000;

private:
    void tellChange();

    QObject* m_object;
    std::function<Caret()> m_caret;
    int m_holds = 0;
    qsizetype m_at = -1;
    QString m_removed;
    QString m_inserted;
    bool m_whole = false;
    bool m_caretMoved = false;
    Caret m_told{0, 0};
};

// Holds the notices for a scope.
class HeldNotices {
public:
    explicit HeldNotices(AccessibleNotices& notices) : m_notices(notices) { notices.hold(); }
    ~HeldNotices() { m_notices.release(); }
    HeldNotices(const HeldNotices&) = delete;
    HeldNotices& operator=(const HeldNotices&) = delete;

private:
    AccessibleNotices& m_notices;
};

} // namespace orv::editor::view
