// Decoding any bytes and encoding the text again gives back every byte, apart from the code
// page's duplicate codes, which come back as the code that decodes to the same character;
// decoding never makes a surrogate, and decoding in two pieces gives what decoding whole does.

#include "common/codec/cp932.h"

#include <QList>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

bool isLead(quint8 b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool inDuplicateRow(quint8 lead) {
    return lead == 0x87 || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = orv::codec::decode(bytes);
    check(text.size() <= bytes.size());
    for (QChar c : text) {
        check(!c.isSurrogate());
    }

    const QByteArray again = orv::codec::encode(text);
    check(again.size() == bytes.size());
    check(orv::codec::decode(again) == text);
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = quint8(bytes[i]);
        qsizetype unit = 1;
        if (isLead(b) && i + 1 < bytes.size() &&
            orv::codec::decode(bytes.sliced(i, 2)).size() == 1) {
            unit = 2;
        }
        if (std::memcmp(again.constData() + i, bytes.constData() + i, size_t(unit)) != 0) {
            check(unit == 2 && inDuplicateRow(b));
        }
        i += unit;
    }

    // The streaming form, split where the first byte says.
    const qsizetype split = size == 0 ? 0 : qsizetype(data[0]) % (bytes.size() + 1);
    QList<char16_t> out(bytes.size() + 1);
    qsizetype used = -1;
    char16_t* end = orv::codec::decodeInto(bytes.first(split), out.data(), false, &used);
    check(used == split || (used == split - 1 && isLead(quint8(bytes[split - 1]))));
    end = orv::codec::decodeInto(bytes.sliced(used), end, true, nullptr);
    check(QStringView(out.constData(), end - out.constData()) == text);
    return 0;
}
