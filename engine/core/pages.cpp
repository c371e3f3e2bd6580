/*
 * Rounds a block inwards to page borders and drops the pages between them with madvise; a result
 * of 0 means nothing was given back.
 */
#include "engine/core/pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace engine {

size_t GiveBackPages(void* data, size_t size) {
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    if (!data || page == 0) return 0;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(data);
    // With 4096-byte pages, begin 5000 and size 10000 give first 8192 and last 12288: one page.
    const uintptr_t first = (begin + page - 1) / page * page;
    const uintptr_t last = (begin + size) / page * page;
    if (last <= first) return 0;
    if (madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED) != 0) return 0;
    return last - first;
}

}  // namespace engine
