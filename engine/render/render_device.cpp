/*
 * Holds one process-wide device pointer; setting it neither takes ownership nor frees the old one.
 */
#include "engine/render/render_device.h"

namespace engine {
namespace {
RenderDevice*& Current() {
    static RenderDevice* d = nullptr;
    return d;
}
}  // namespace
RenderDevice* CurrentDevice() { return Current(); }
void SetCurrentDevice(RenderDevice* device) { Current() = device; }
}  // namespace engine
