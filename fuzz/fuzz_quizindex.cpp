// The index of a quiz text gives, for every marker worth asking for, exactly the field that
// ExtractField's search from the start gives; and building it never reads outside the text.

#include "fuzz/quizcompare.h"
#include "fuzz/quiztokens.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString made = orv::fuzz::quizTextFromBytes(data, size);
    // The text in a buffer of its own size, so that a read past its end is caught.
    const QString text(made.constData(), made.size());
    const orv::player::quiz::QuizIndex index(text);
    if (!index.indexes(text)) {
        std::abort();
    }
    const QString difference = orv::fuzz::firstDifference(text, index);
    if (!difference.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(difference));
        std::abort();
    }
    return 0;
}
