#pragma once

#include <QStringView>

namespace orv::editor::document {

class LineBuffer;

// The 1-based character position of the first occurrence of needle in the document, compared
// exactly (case, width and kana forms all differ), CR LF counting as two characters; 0 when
// there is none. The empty needle is found at 1 in any document that is not empty.
qsizetype searchPosition(QStringView document, QStringView needle);
// The same for the document that `document` holds, searched where its lines lie.
qsizetype searchPosition(const LineBuffer& document, QStringView needle);

} // namespace orv::editor::document
