#pragma once

#include "common/textfile/textfile.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>

// The rules of the editor's safety net: where the copies of discarded and unsaved texts are
// kept, which old copies go, and when an unsaved text is written again. orv::keep names and
// writes the copies.
namespace orv::editor::keep {

// The editor's folder for kept texts: $XDG_STATE_HOME/kardo when that is an absolute path,
// otherwise ~/.local/state/kardo. `stateHome` and `home` are the variables' values.
QString stateFolder(const QString& stateHome, const QString& home);
// The same from the process's environment.
QString stateFolder();

// One copy in the folder.
struct KeptCopy {
    QString name;
    qint64 size = 0;
    QDateTime modified;
};

// The copies to remove so that the newest `maxCount` remain, and no more than `maxBytes` in
// all; the newest copy always stays, however large. Newest by modification time, then by name.
QStringList copiesToPrune(QList<KeptCopy> copies, int maxCount, qint64 maxBytes);

inline constexpr int kMaxCopies = 100;
inline constexpr qint64 kMaxBytes = 200LL * 1024 * 1024;

// The wait from an edit to the writing of the unsaved copy: 2 s, or longer for a text whose
// last writing took long, so that writing takes at most a twentieth of the editor's time.
int unsavedDelayMs(qint64 lastWriteMs);
inline constexpr int kUnsavedDelayMs = 2000;

// A 64-bit digest of a text and its length that does not depend on how the text is cut into
// pieces: add() the pieces in order, then value().
class TextDigest {
public:
    void add(QStringView piece);
    quint64 value() const;
    qsizetype size() const { return m_size; }

    static TextDigest of(QStringView text);
    static TextDigest of(const textfile::TextPieces& text);

private:
    void mix(quint64 word);

    quint64 m_hash = 0x0932'0932'0932'0932ULL;
    qsizetype m_size = 0;
    char16_t m_carry[4] = {};
    int m_carried = 0;
};

// Whether the document differs from the text that was last opened, saved or put in by the
// program. The clean text is kept as a shared copy, or after a Save by its digest; a comparison
// is made only when an edit has happened since.
class Baseline {
public:
    // The clean text kept as a shared copy: no characters are copied, and none take memory of
    // their own as long as the caller keeps the text too (the document box keeps an opened
    // text until it is edited).
    void reset(const QString& text) {
        m_text = text;
        m_pieces.reset();
        m_hasText = true;
        m_edited = false;
    }
    // The clean text known by its length and a 64-bit digest only, for a text that nobody
    // keeps (the one that a Save of an edited document wrote): keeping it would take as much
    // memory as the document again.
    void resetToDigest(QStringView text) { resetToDigest(TextDigest::of(text)); }
    // The same with the digest of the text, taken where the text was written.
    void resetToDigest(const TextDigest& digest) {
        m_text.clear();
        m_pieces.reset();
        m_hasText = false;
        m_size = digest.size();
        m_digest = digest.value();
        m_edited = false;
    }
    void edited() { m_edited = true; }
    bool hasEdits() const { return m_edited; }
    // The clean text as a snapshot of the document (one that was just kept): it shares the
    // document's characters, and its blocks of lines until edits copy them.
    void reset(std::shared_ptr<const textfile::TextPieces> text) {
        m_text.clear();
        m_pieces = std::move(text);
        m_hasText = true;
        m_edited = false;
    }

    // An empty text never needs a copy: nothing of it can be lost.
    bool differs(QStringView current) const {
        if (!m_edited || current.isEmpty())
            return false;
        if (m_pieces)
            return differsFromPieces(current);
        if (m_hasText)
            return current != m_text;
        return current.size() != m_size || TextDigest::of(current).value() != m_digest;
    }
    // The same for a text in pieces (a snapshot of the document), on any one thread while
    // nothing changes this baseline (a copy of it does).
    bool differs(const textfile::TextPieces& current) const;

private:
    bool differsFromPieces(QStringView current) const;

    QString m_text;
    std::shared_ptr<const textfile::TextPieces> m_pieces; // the clean text, when set
    bool m_hasText = true;
    qsizetype m_size = 0;
    quint64 m_digest = 0;
    bool m_edited = false;
};

} // namespace orv::editor::keep
