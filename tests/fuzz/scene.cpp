// Scene and template files: parsed, built into objects with the engine's own component types
// (canvases, images, texts, sprites, particles, ...), run for a frame, and torn down.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/data/template.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::TestRunner* runner = [] {
        engine::Log::SetStderr(false);
        auto* r = new engine::TestRunner(engine::TestRunner::Options{.preferences = false, .resourcesRoot = {}});
        engine::InstallRenderModule();
        engine::NullBackend::Install(640, 360);
        engine::Scenes::Register("Fuzz", [] {});
        r->Start("Fuzz");
        r->Frame();
        return r;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto tpl = engine::Template::Parse(text, "Scenes/Fuzz")) {
        if (tpl->IsScene())
            engine::InstantiateScene(*tpl);
        else
            engine::Instantiate(*tpl);
        runner->Frame();
        // A copy of what was built, as the game copies templates.
        (void)tpl->Text();
    }
    engine::World::UnloadScene();
    engine::World::FlushDestroys();
    engine::World::BeginScene();
    return 0;
}
