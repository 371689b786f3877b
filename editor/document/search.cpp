/*
 * Finds a text in a document given as one string or as a LineBuffer; the empty document is tested
 * first, so an empty needle gives 0 there.
 */
#include "editor/document/search.h"

#include "editor/document/linebuffer.h"

namespace orv::editor::document {

qsizetype searchPosition(QStringView document, QStringView needle) {
    if (document.isEmpty())
        return 0;
    if (needle.isEmpty())
        return 1;
    // indexOf gives -1 for no match, which becomes 0.
    return document.indexOf(needle, 0, Qt::CaseSensitive) + 1;
}

qsizetype searchPosition(const LineBuffer& document, QStringView needle) {
    if (document.isEmpty())
        return 0;
    if (needle.isEmpty())
        return 1;
    return document.indexOf(needle, 0) + 1;
}

} // namespace orv::editor::document
