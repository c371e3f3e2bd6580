#pragma once
// Giving memory's pages back to the system while the block they lie in stays allocated.

#include <cstddef>

namespace engine {

// The whole pages inside [data, data + size) go back to the system: they read as zeros from
// now on, and a write takes a fresh page. For large pictures on their way from one buffer to
// another, so that the two are never both resident at once. Bytes at either end that share a
// page with something else are left as they are. Returns the bytes given back.
size_t GiveBackPages(void* data, size_t size);

}  // namespace engine
