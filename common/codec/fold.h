#pragma once

#include <QString>
#include <QStringView>

namespace orv::codec {

// Replaces the nine characters that input methods type with their JIS mappings (U+301C wave
// dash, U+2016, U+2212, U+00A2, U+00A3, U+00AC, U+2014, U+00A5, U+203E) by the characters
// that text decoded from code page 932 holds in their place (U+FF5E, U+2225, U+FF0D, U+FFE0,
// U+FFE1, U+FFE2, U+2015, U+005C, U+007E). Every other character stays as it is.
QString foldToCodePage(QStringView text);

// Whether foldToCodePage(typed) == text, without making the folded copy.
bool foldsTo(QStringView typed, QStringView text);

} // namespace orv::codec
