/*
 * Keeps a process-wide list of named drawing callbacks and runs them in list order.
 */
#include "engine/render/overlay.h"

#include <utility>
#include <vector>

namespace engine {
namespace {
std::vector<std::pair<std::string, OverlayDrawer>>& List() {
    static std::vector<std::pair<std::string, OverlayDrawer>> l;
    return l;
}
}  // namespace

void SetOverlay(const std::string& name, OverlayDrawer drawer) {
    for (auto& [n, d] : List())
        if (n == name) {
            // Replaced in place, so the overlay keeps its position in the order.
            d = std::move(drawer);
            return;
        }
    List().emplace_back(name, std::move(drawer));
}

void DrawOverlays(RenderDevice* device) {
    // An empty drawer keeps its place but is skipped.
    for (auto& [n, d] : List())
        if (d) d(device);
}

}  // namespace engine
