/*
 * Sets up the engine's services and builds a puzzle item from JSON text, then plays it with
 * simulated touches. SetUp registers the component types and mounts the picture, sounds and
 * outline template; MakeItem joins the part and zone snippets into one template, mounts it,
 * instantiates it and runs the frame in which the item starts. Part, Outline and the gestures on
 * parts need that item, so MakeItem comes first. Drag and Tap turn world points into screen points
 * through the camera and run frames so that the input is handled.
 */
#pragma once
// A small puzzle item built from a template in memory: three square parts (one of kind 1, two
// interchangeable ones of kind 2) standing at their places, four scatter areas, the target
// outline template, a main camera like the game's, and helpers that drag with the pointer.

#include <string>

#include "audio/audio_controller.h"
#include "engine/anim/particle_system.h"
#include "engine/audio/audio.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/input/input.h"
#include "engine/platform/image.h"
#include "engine/render/camera.h"
#include "engine/render/sorting_layers.h"
#include "game_fixture.h"
#include "puzzle/color_anim.h"
#include "puzzle/drag_parts.h"
#include "puzzle/focus.h"
#include "puzzle/item_obj.h"
#include "puzzle/item_part.h"
#include "puzzle/part_zone.h"
#include "puzzle/puzzle.h"

namespace gametest {

inline std::string SquarePng(int px) {
    engine::Bitmap b;
    b.width = b.height = px;
    // Four bytes per pixel, all 255, give opaque white. The cast comes first so that the product
    // is computed in size_t.
    b.rgba.assign(static_cast<size_t>(px) * px * 4, 255);
    return *engine::EncodePng(b);
}

// A tenth of a second of silence.
inline std::string SilentWav() {
    std::string w = "RIFF";
    // WAV numbers are stored low byte first, whatever the byte order of the machine.
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) w += char((v >> (8 * i)) & 0xff); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) w += char((v >> (8 * i)) & 0xff); };
    // The RIFF size counts what follows it: 4 bytes for "WAVE", 24 for the format chunk, 8 for the
    // data header and the samples. A tenth of a second at 8000 mono samples of 2 bytes is 1600
    // bytes.
    u32(36 + 1600);
    w += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(8000), u32(16000), u16(2), u16(16);
    w += "data";
    u32(1600);
    return w + std::string(1600, '\0');
}

// The references are written as "Parts/" plus the name, so the node must be a child of the item's
// "Parts" node. The collider is a square of 1 x 1 around the part's position.
inline std::string PartJson(const std::string& name, int id, float x, float y) {
    return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0]},
      "components": [
        {"type": "ItemPart", "_id": )" + std::to_string(id) + R"(, "_sprite": "Parts/)" + name +
           R"(:SpriteRenderer", "_dragPart": "Parts/)" + name + R"(", "_focusObject": "Parts/)" + name + R"("},
        {"type": "SpriteRenderer", "sprite": "Sprites/Test/square", "sortingLayerName": "Default"},
        {"type": "PolygonCollider2D", "paths": [[[-0.5, -0.5], [-0.5, 0.5], [0.5, 0.5], [0.5, -0.5]]]},
        {"type": "DragParts", "_secMove": 2},
        {"type": "FocusObject"},
        {"type": "ColorAnim", "_sprite": "Parts/)" + name + R"(", "_fromColor": [1, 1, 1, 1],
         "_ToColorColor": [0.5, 0.5, 0.5, 1], "_sec": 0.5}]})";
}

// With direction [1, 1] the area extends right and up from its position: z0 at (-10, -1) with size
// 3 x 3 spans -10 to -7 and -1 to 2, before the margin of 0.1 on each side.
inline std::string ZoneJson(const std::string& name, float x, float y, float w, float h) {
    return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0]}, "components": [{"type": "PartZone", "_direction": [1, 1], "_size": [)" +
           std::to_string(w) + ", " + std::to_string(h) + R"(]}]})";
}

class Puzzle : public Game {
protected:
    // The fixed seed makes the scattering repeatable. Types and resources have to be in place
    // before MakeItem, because its template refers to them by name.
    void SetUp() override {
        engine::Random::Seed(12345);
        engine::Audio::Init(engine::AudioOptions::Silent());
        RegisterPuzzleComponents();
        engine::RegisterParticleComponents();
        engine::ComponentRegistry::Register<AudioController>("AudioController");
        engine::SortingLayers::Set({"Default", "FinishItem", "DragItem", "Effects"});
        engine::ResourceStore::Mount("Sprites/Test/square", "png", SquarePng(100));
        engine::ResourceStore::Mount("Sounds/take", "wav", SilentWav());
        engine::ResourceStore::Mount("Sounds/back", "wav", SilentWav());
        engine::ResourceStore::Mount("Prefabs/FinishPartZone", "json", R"({"$type": "Template", "root": {
            "name": "Outline", "components": [
              {"type": "FinishPartZone", "_collider": ".", "_stars": "Stars"},
              {"type": "PolygonCollider2D"}],
            "children": [{"name": "Stars", "components": [{"type": "ParticleSystem", "bursts": [{"time": 0, "count": 5}]}]}]}})");
        auto* cam = engine::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->GetTransform().SetLocalPosition({0, 0, -10});
        camera = cam->AddComponent<engine::Camera>();
        // Half the visible height; at 1280 x 720 half the width is 6.4 * 16 / 9, about 11.4. The
        // four areas, from -10 to 10 across and -5 to 2 up, are thus all in view.
        camera->orthographicSize = 6.4f;
        AudioController::Init();
    }
    void TearDown() override { engine::Audio::Shutdown(); }

    // The item, made and started (set up) like the game scene does.
    ItemObj* MakeItem(const std::string& extraZones = "") {
        std::string parts = PartJson("a", 1, -2, 0) + "," + PartJson("b", 2, 0, 0) + "," + PartJson("c", 2, 2, 0);
        // The extra text is appended straight after z3, so it must begin with a comma. Such zones
        // become children of "Zones" but are not listed in the item's "_zones".
        std::string zones = ZoneJson("z0", -10, -1, 3, 3) + "," + ZoneJson("z1", 7, -1, 3, 3) + "," +
                            ZoneJson("z2", -10, -5, 3, 3) + "," + ZoneJson("z3", 7, -5, 3, 3) + extraZones;
        std::string tpl = R"({"$type": "Template", "root": {"name": "Item",
          "components": [{"type": "ItemObj", "_parts": ["Parts/a", "Parts/b", "Parts/c"],
                          "_zones": ["Zones/z0", "Zones/z1", "Zones/z2", "Zones/z3"],
                          "_finishZonePref": "Prefabs/FinishPartZone", "_finishZoneContent": "FinishZones",
                          "_focusController": ".", "_fullNameTakePartSound": "Sounds/take.wav",
                          "_fullNameMoveBackPart": "Sounds/back.wav"},
                         {"type": "FocusController"}],
          "children": [{"name": "Parts", "children": [)" + parts + R"(]},
                       {"name": "Zones", "children": [)" + zones + R"(]},
                       {"name": "FinishZones"}]}})";
        engine::ResourceStore::Mount("Prefabs/test/item", "json", tpl);
        item = engine::Instantiate<ItemObj>(engine::ResourceStore::Load<engine::Template>("Prefabs/test/item"));
        runner.Frame();  // set-up runs at the item's start
        return item;
    }
    // Takes only the names "a", "b" and "c", as the result of the lookup is used at once.
    ItemPart* Part(const char* name) {
        return item->GetTransform().Find(std::string("Parts/") + name)->GetSceneObject().GetComponent<ItemPart>();
    }
    // Outlines follow the order of "_parts": 0 belongs to a, 1 to b and 2 to c. They exist once
    // the item has started.
    FinishPartZone* Outline(int index) { return item->_finishZones[static_cast<size_t>(index)].Get(); }
    engine::Vector2 Screen(engine::Vector3 world) {
        engine::Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Presses on the part's centre, drags the finger to `to` in steps, and keeps or lifts it.
    void Drag(ItemPart* p, engine::Vector2 to, bool release = true, int steps = 8) {
        // Reads where the part is now, since scattering has moved it from its authored place.
        engine::Vector2 from = Screen(p->GetTransform().Position());
        engine::Input::PointerDown(0, from);
        runner.Frame();
        engine::Vector2 dest = Screen({to.x, to.y, 0});
        // The last step lands exactly on the target. Each step gets its own frame, so a part can
        // snap to an outline it passes on the way; one step jumps straight there.
        for (int i = 1; i <= steps; ++i) {
            engine::Input::PointerMove(0, from + (dest - from) * (float(i) / steps));
            runner.Frame();
        }
        // Without the release, pointer 0 stays down and the caller carries on with its own moves
        // and lift.
        if (release) {
            engine::Input::PointerUp(0, dest);
            runner.Frame();
        }
    }
    // Press and lift fall into the same frame with no movement between them, so no drag begins.
    void Tap(engine::Vector3 world) {
        engine::Vector2 s = Screen(world);
        engine::Input::PointerDown(0, s);
        engine::Input::PointerUp(0, s);
        runner.Frame();
    }

    engine::Camera* camera = nullptr;
    // Null until MakeItem has run.
    ItemObj* item = nullptr;
};

}  // namespace gametest
