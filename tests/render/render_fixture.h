/*
 * Starts the SDL backend offscreen before a test and stops it afterwards, with a camera looking at
 * the scene's origin in between. A test adds plain coloured sprites, runs frames through the
 * runner, then reads pixels back to compare. Fixtures that override SetUp or TearDown must call
 * these ones too, since the camera and device exist only between them.
 */
#pragma once
// A headless drawing fixture: the SDL backend drawing into an offscreen picture, a main
// camera, and helpers to make sprites of plain colours.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/backend/backend.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_module.h"
#include "engine/render/screen.h"
#include "engine/render/sorting_layers.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/test_runner.h"

namespace rendertest {

// The pivot is the centre, and the size in units is pixels over ppu: 100 pixels at ppu 100 make
// one unit.
inline std::shared_ptr<engine::Sprite> SolidSprite(int w, int h, engine::Color c, float ppu = 100) {
    engine::Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.resize(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < b.rgba.size(); i += 4) {
        b.rgba[i] = c.R8();
        b.rgba[i + 1] = c.G8();
        b.rgba[i + 2] = c.B8();
        b.rgba[i + 3] = c.A8();
    }
    return engine::Sprite::FromImage(std::move(b), {0.5f, 0.5f}, ppu);
}

struct Rgb {
    int r, g, b;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Rgb.
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        engine::InstallRenderModule();
        engine::SortingLayers::Set({"Default", "FinishItem", "DragItem", "Effects"});
        engine::WindowOptions o;
        o.headless = true;
        o.width = screenWidth;
        o.height = screenHeight;
        // A failed assertion returns from this function only, leaving camera null.
        ASSERT_TRUE(engine::SdlBackend::Start(o));
        auto* camObj = engine::SceneObject::Create("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->GetTransform().SetLocalPosition({0, 0, -10});
        camera = camObj->AddComponent<engine::Camera>();
        camera->orthographicSize = 1;  // 100 pixels per unit at 200 pixels high
        camera->backgroundColor = engine::Color::Black();
    }
    void TearDown() override { engine::SdlBackend::Stop(); }

    // Screen pixel (origin top-left, as in the picture).
    Rgb PixelAt(int x, int y) {
        // Each call copies back the whole picture; x and y must lie inside it.
        auto img = engine::SdlBackend::Device()->ReadPixels();
        const uint8_t* p = img->Pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    engine::SpriteRenderer* AddSprite(const char* name, engine::Vector3 pos, engine::Color c,
                                      const char* layer = "Default", int order = 0, int w = 100,
                                      int h = 100) {
        auto* o = engine::SceneObject::Create(name);
        o->GetTransform().SetLocalPosition(pos);
        auto* r = o->AddComponent<engine::SpriteRenderer>();
        r->sprite = SolidSprite(w, h, c);
        r->sortingLayerName = layer;
        r->sortingOrder = order;
        return r;
    }

    engine::TestRunner runner;
    engine::Camera* camera = nullptr;
    // Read once in SetUp, so a derived fixture changes them before calling it.
    int screenWidth = 320, screenHeight = 200;
};

}  // namespace rendertest
