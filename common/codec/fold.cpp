#include "codec/fold.h"

namespace orv::cp932 {

namespace {

char16_t folded(char16_t c) {
    switch (c) {
    case 0x301C:
        return 0xFF5E;
    case 0x2016:
        return 0x2225;
    case 0x2212:
        return 0xFF0D;
    case 0x00A2:
        return 0xFFE0;
    case 0x00A3:
        return 0xFFE1;
    case 0x00AC:
        return 0xFFE2;
    case 0x2014:
        return 0x2015;
    case 0x00A5:
        return 0x005C;
    case 0x203E:
        return 0x007E;
    default:
        return c;
    }
}

} // namespace

QString foldToCodePage(QStringView text) {
    QString out = text.toString();
    for (QChar& c : out) {
        c = QChar(folded(c.unicode()));
    }
    return out;
}

} // namespace orv::cp932
