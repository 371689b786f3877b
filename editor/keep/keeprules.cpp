/*
 * Decides where kept copies live, which old ones go, how long to wait before the next unsaved
 * copy, and whether a text still equals the clean one. TextDigest mixes characters four at a time
 * in their order, so where the pieces end makes no difference. Baseline compares with a clean
 * string, clean pieces or, when neither is held, a digest; until an edit is noted it answers
 * without looking at the text.
 */
#include "editor/keep/keeprules.h"

#include "common/keep/keptcopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orv::editor::keep {

QString stateFolder(const QString& stateHome, const QString& home) {
    return orv::keep::stateHome(stateHome, home) + QStringLiteral("/kardo");
}

QString stateFolder() {
    return orv::keep::stateHome() + QStringLiteral("/kardo");
}

QStringList copiesToPrune(QList<KeptCopy> copies, int maxCount, qint64 maxBytes) {
    std::sort(copies.begin(), copies.end(), [](const KeptCopy& a, const KeptCopy& b) {
        if (a.modified != b.modified)
            return a.modified > b.modified;
        return a.name > b.name;
    });
    QStringList pruned;
    qint64 total = 0;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        // The total also counts copies already pruned, so once it passes maxBytes every older copy
        // goes too. With a limit of 200 and sizes 150, 60 and 10, newest first, the totals are
        // 150, 210 and 220, and both older copies are pruned.
        total += copies[i].size;
        if (i > 0 && (i >= maxCount || total > maxBytes))
            pruned << copies[i].name;
    }
    return pruned;
}

int unsavedDelayMs(qint64 lastWriteMs) {
    // A 50 ms write gives 1000, raised to 2000 ms; a 300 ms write gives 6000 ms; from 30 s of
    // writing on, the wait stays at ten minutes.
    return int(std::clamp<qint64>(lastWriteMs * 20, kUnsavedDelayMs, 10 * 60 * 1000));
}

void TextDigest::mix(quint64 word) {
    // One round of a multiply-xorshift mix a word: every bit of the word reaches every bit of
    // the state.
    m_hash ^= word;
    m_hash *= 0x9E37'79B9'7F4A'7C15ULL;
    m_hash ^= m_hash >> 29;
    m_hash *= 0xBF58'476D'1CE4'E5B9ULL;
    m_hash ^= m_hash >> 32;
}

void TextDigest::add(QStringView piece) {
    const char16_t* p = piece.utf16();
    const char16_t* const end = p + piece.size();
    m_size += piece.size();
    // Characters left from the last piece fill their word first: after "abc", the piece "de"
    // completes abcd and leaves e in the carry. At most three characters are carried when add()
    // returns.
    while (m_carried > 0 && p < end) {
        m_carry[m_carried++] = *p++;
        if (m_carried == 4) {
            quint64 word;
            std::memcpy(&word, m_carry, sizeof word);
            mix(word);
            m_carried = 0;
        }
    }
    for (; end - p >= 4; p += 4) {
        quint64 word;
        std::memcpy(&word, p, sizeof word);
        mix(word);
    }
    while (p < end)
        m_carry[m_carried++] = *p++;
}

// Works on a copy, so that more pieces can be added afterwards. The unfinished word is padded with
// zeros, and mixing in the length keeps a text apart from one that really ends in null characters.
quint64 TextDigest::value() const {
    TextDigest last = *this;
    if (last.m_carried > 0) {
        std::fill(last.m_carry + last.m_carried, last.m_carry + 4, char16_t(0));
        quint64 word;
        std::memcpy(&word, last.m_carry, sizeof word);
        last.mix(word);
    }
    last.mix(quint64(m_size));
    return last.m_hash;
}

TextDigest TextDigest::of(QStringView text) {
    TextDigest digest;
    digest.add(text);
    return digest;
}

TextDigest TextDigest::of(const textfile::TextPieces& text) {
    TextDigest digest;
    text.forEachPiece([&](QStringView piece, qsizetype) {
        digest.add(piece);
        return true;
    });
    return digest;
}

bool Baseline::differs(const textfile::TextPieces& current) const {
    if (!m_edited)
        return false;
    if (!m_hasText) {
        const TextDigest digest = TextDigest::of(current);
        return digest.size() != 0 && (digest.size() != m_size || digest.value() != m_digest);
    }
    // Piece by piece against the clean text, itself in pieces or whole.
    std::vector<QStringView> clean;
    qsizetype cleanSize = 0;
    if (m_pieces) {
        m_pieces->forEachPiece([&](QStringView piece, qsizetype) {
            if (!piece.isEmpty())
                clean.push_back(piece);
            cleanSize += piece.size();
            return true;
        });
    } else if (!m_text.isEmpty()) {
        clean.push_back(m_text);
        cleanSize = m_text.size();
    }
    size_t next = 0;    // the clean piece
    qsizetype into = 0; // characters of it already matched
    qsizetype at = 0;
    bool same = true;
    current.forEachPiece([&](QStringView piece, qsizetype) {
        at += piece.size();
        while (same && !piece.isEmpty()) {
            if (next == clean.size()) {
                same = false;
                break;
            }
            const qsizetype n = std::min(piece.size(), clean[next].size() - into);
            same = piece.first(n) == clean[next].sliced(into, n);
            piece = piece.sliced(n);
            into += n;
            if (into == clean[next].size()) {
                ++next;
                into = 0;
            }
        }
        return same;
    });
    // A current text that is only the beginning of the clean one matches to its own end, so the
    // lengths must agree too.
    return at != 0 && !(same && at == cleanSize);
}

bool Baseline::differsFromPieces(QStringView current) const {
    qsizetype at = 0;
    bool same = true;
    m_pieces->forEachPiece([&](QStringView piece, qsizetype) {
        // The length comes first, because sliced() must stay within the text.
        same = at + piece.size() <= current.size() && current.sliced(at, piece.size()) == piece;
        at += piece.size();
        return same;
    });
    return !(same && at == current.size());
}

} // namespace orv::editor::keep
