// ExtractField on any text: it never reads outside the text, and what it reports holds: the
// marker is where it says and nowhere before, the value lies inside the text and ends at the
// first terminator after its start, and nothing is found where it says nothing is.

#include "player/quiz/extractfield.h"

#include <cstdint>
#include <cstdlib>

using namespace orv::player::quiz;

namespace {

void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

// A small alphabet, so that markers and terminators turn up often.
QChar letter(uint8_t byte) {
    static const char16_t alphabet[] = u"#1q:a;\r\n 2t\uFF1A\u554F";
    return QChar(alphabet[byte % (sizeof alphabet / sizeof alphabet[0] - 1)]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const qsizetype offset = data[0] % 12;
    const Terminator terminator = data[1] & 1 ? Terminator::Semicolon : Terminator::CrLf;
    const qsizetype markerLength = qMin<qsizetype>(1 + (data[1] >> 1) % 6, qsizetype(size) - 2);
    QString marker;
    for (qsizetype i = 0; i < markerLength; ++i) {
        marker += letter(data[2 + i]);
    }
    QString text;
    for (size_t i = 2 + size_t(markerLength); i < size; ++i) {
        text += letter(data[i]);
    }
    // The text in a buffer of its own size, so that a read past its end is caught.
    const QStringView view(text);
    const QStringView ending = terminator == Terminator::CrLf ? QStringView(u"\r\n") : u";";

    const Field field = ExtractField(view, marker, offset, terminator);
    const qsizetype first = view.indexOf(marker);
    if (field.kind == Field::Absent) {
        check(first < 0 && field.value.isEmpty());
        return 0;
    }
    check(field.markerAt == first + 1);
    check(field.valueStart == field.markerAt + offset);
    const qsizetype start = field.valueStart - 1;
    const qsizetype next = start < view.size() ? view.indexOf(ending, start) : -1;
    if (field.kind == Field::Unterminated) {
        check(next < 0 && field.value.isEmpty());
        return 0;
    }
    check(field.kind == Field::Found);
    check(start >= 0 && start <= view.size());
    check(field.terminatorAt - 1 == next);
    check(next + ending.size() <= view.size());
    check(field.value == view.sliced(start, next - start));
    return 0;
}
