#pragma once
// The game as shipped: its registrations, its start-up hooks and its built resources, on the
// null backend with a screen of the chosen size, a test clock and a fresh data folder. The
// helpers touch the screen through the engine's pointer events only.

#include <gtest/gtest.h>

#include <string>

#include "app/game_setup.h"
#include "core/game_controller.h"
#include "engine/audio/audio.h"
#include "engine/backend/backend.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/input/collider.h"
#include "engine/input/input.h"
#include "engine/platform/services.h"
#include "engine/platform/url_opener.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"
#include "puzzle/item_part.h"

namespace e2e {

template <class T>
T* FindFirst() {
    return engine::SceneObject::FindObjectOfType<T>();
}

inline engine::Vector2 ScreenOf(engine::Vector3 world) {
    engine::Camera* cam = engine::Camera::Main();
    if (!cam) return {world.x, world.y};
    engine::Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

// The screen point of a user-interface element's centre, or of a world object's position.
inline engine::Vector2 ScreenCentre(engine::Transform& t) {
    engine::Vector3 w = t.Position();
    if (engine::RectTransform* r = t.AsRect()) {
        auto c = r->GetWorldCorners();
        w = (c[0] + c[2]) * 0.5f;
    }
    return ScreenOf(w);
}

// A point the part's collider takes, a little way in from its outline when its centre is not:
// where a child's finger would land on it.
inline engine::Vector3 GrabPoint(ItemPart* part) {
    engine::Vector3 centre = part->GetTransform().Position();
    auto* col = part->GetComponent<engine::PolygonCollider2D>();
    if (!col || col->OverlapPoint(centre.XY())) return centre;
    engine::Affine2D m = part->GetTransform().LocalToWorld();
    for (int i = 0; i < col->PathCount(); ++i)
        for (const engine::Vector2& v : col->GetPath(i))
            for (float in : {0.8f, 0.6f, 0.4f}) {
                engine::Vector3 p = m.Apply({v.x * in, v.y * in, 0});
                if (col->OverlapPoint(p.XY())) return p;
            }
    return centre;
}

class RealGame {
public:
    explicit RealGame(int width = 1280, int height = 720)
        : runner(engine::TestRunner::Options{.preferences = true, .resourcesRoot = CONSTRUCTOR_RESOURCES_DIR}) {
        engine::InstallRenderModule();
        engine::NullBackend::Install(width, height);
        engine::Audio::Init(engine::AudioOptions::Silent());
        // Links the game opens are recorded, never handed to a browser.
        urls = &engine::Services::Emplace<engine::FakeUrlOpener>();
        app::RegisterGameTypes();
        app::RegisterStartupHooks();
    }
    ~RealGame() { engine::Audio::Shutdown(); }

    // Loads the first scene and lets it settle.
    void Start(const std::string& scene) {
        runner.Start(scene);
        runner.RunFor(0.5f);
    }
    // Loads a scene the way a button would and lets it settle.
    void Load(const std::string& scene, float settle = 0.5f) {
        engine::Scenes::Load(scene);
        runner.RunFor(settle);
    }
    void Tap(engine::Vector2 at) {
        engine::Input::PointerDown(0, at);
        runner.Frames(3);
        engine::Input::PointerUp(0, at);
        runner.Frames(3);
    }
    bool TapPath(const std::string& path) {
        size_t slash = path.find('/');
        engine::SceneObject* root = engine::SceneObject::Find(path.substr(0, slash));
        engine::Transform* t = root && slash != std::string::npos ? root->GetTransform().Find(path.substr(slash + 1))
                                                                  : (root ? &root->GetTransform() : nullptr);
        if (!t || !t->GetSceneObject().ActiveInHierarchy()) return false;
        Tap(ScreenCentre(*t));
        return true;
    }
    // Presses at `from`, moves the finger to `to` in steps, one frame each, and lifts it.
    void Drag(engine::Vector2 from, engine::Vector2 to, int steps = 12) {
        engine::Input::PointerDown(0, from);
        runner.Frame();
        for (int i = 1; i <= steps; ++i) {
            engine::Input::PointerMove(0, from + (to - from) * (float(i) / steps));
            runner.Frame();
        }
        engine::Input::PointerUp(0, to);
        runner.Frame();
    }

    engine::TestRunner runner;
    engine::FakeUrlOpener* urls = nullptr;
};

}  // namespace e2e
