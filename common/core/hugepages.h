#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace orv::core {

// Asks for huge pages behind a large buffer that is about to be filled. Filling it page by
// page costs a page fault every 4 KiB, as much time as decoding a text into it; huge pages cut
// that by 512. Only the pages that are written get memory. A hint: nothing breaks without it.
inline void adviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#ifdef Q_OS_LINUX
    constexpr std::uintptr_t huge = 2 * 1024 * 1024;
    const std::uintptr_t begin = (std::uintptr_t(data) + huge - 1) & ~(huge - 1);
    const std::uintptr_t end = (std::uintptr_t(data) + size) & ~(huge - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
#endif
}

} // namespace orv::core
