#include "document/search.h"

namespace kardo {

qsizetype searchPosition(QStringView document, QStringView needle) {
    if (document.isEmpty())
        return 0;
    if (needle.isEmpty())
        return 1;
    return document.indexOf(needle, 0, Qt::CaseSensitive) + 1;
}

} // namespace kardo
