/*
 * Maps characters one for one through a scan of kJisVariants, both to make a folded copy and to
 * compare without one.
 */
#include "common/codec/fold.h"

#include "common/codec/cp932_table.h"

namespace orv::codec {

namespace {

char16_t folded(char16_t c) {
    for (int i = 0; i < detail::kJisVariantCount; ++i) {
        if (detail::kJisVariants[i].typed == c)
            return detail::kJisVariants[i].codePage;
    }
    return c;
}

} // namespace

QString foldToCodePage(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out) {
        c = QChar(folded(c.unicode()));
    }
    return out;
}

bool foldsTo(QStringView typed, QStringView text) {
    if (typed.size() != text.size()) {
        return false; // folding keeps the length
    }
    for (qsizetype i = 0; i < typed.size(); ++i) {
        // Only the typed side is folded: typed U+301C matches U+FF5E in the text, but not the
        // reverse.
        if (folded(typed[i].unicode()) != text[i].unicode()) {
            return false;
        }
    }
    return true;
}

} // namespace orv::codec
