#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

struct Config {
    std::string _packIcoFolder;
    int count = 10;
    void Fields(FieldVisitor& v) {
        Field(v, "_packIcoFolder", _packIcoFolder);
        Field(v, "count", count);
    }
};

struct Blob {
    std::string bytes;
};

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        ResourceStore::RegisterJsonAsset<Config>("Config");
        ResourceStore::RegisterLoader<Blob>({"bin", "txt"}, [](const ResourceEntry& e) {
            auto b = std::make_shared<Blob>();
            b->bytes = ResourceStore::ReadBytes(e).value_or("");
            return b;
        });
    }
    TestRunner runner;
};

TEST_F(Resources, ConfigAssetsReadThroughTheFieldVisitor) {
    ResourceStore::Mount("Data", "json", R"({"$type": "Config", "_packIcoFolder": "Sprites/Packs"})");
    auto c = ResourceStore::Load<Config>("Data");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->_packIcoFolder, "Sprites/Packs");
    EXPECT_EQ(c->count, 10);
    EXPECT_EQ(ResourceStore::Load<Config>("Data"), c);  // cached: the same object
    ResourceStore::Unload(c.get());
    EXPECT_NE(ResourceStore::Load<Config>("Data"), c);
}

TEST_F(Resources, MissingResourceIsALoggedNull) {
    LogCapture log;
    EXPECT_FALSE(ResourceStore::Load<Config>("Nope"));
    EXPECT_TRUE(log.Contains("Nope"));
    ResourceStore::Mount("Other", "json", R"({"$type": "Something else"})");
    EXPECT_FALSE(ResourceStore::Load<Config>("Other"));
}

TEST_F(Resources, ManifestGivesAStableFolderOrder) {
    auto root = runner.DataDir() / "store";
    std::filesystem::create_directories(root / "Wheels");
    for (const char* n : {"wheel02", "wheel00", "wheel01"})
        std::ofstream(root / "Wheels" / (std::string(n) + ".bin")) << n;
    std::ofstream(root / "manifest.json") << R"({"resources":[
        {"path":"Wheels/wheel00","file":"Wheels/wheel00.bin","kind":"bin"},
        {"path":"Wheels/wheel01","file":"Wheels/wheel01.bin","kind":"bin"},
        {"path":"Wheels/wheel01","file":"Wheels/wheel01.txt","kind":"txt"},
        {"path":"Wheels/wheel02","file":"Wheels/wheel02.bin","kind":"bin"}]})";
    ASSERT_TRUE(ResourceStore::SetRoot(root));
    // A path the loader takes in two kinds of file is still one resource.
    auto all = ResourceStore::LoadAll<Blob>("Wheels");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->bytes, "wheel00");
    EXPECT_EQ(all[2]->bytes, "wheel02");
    EXPECT_EQ(ResourceStore::PathOf(all[1].get()), "Wheels/wheel01");
    EXPECT_TRUE(ResourceStore::LoadAll<Blob>("Wheel").empty());  // a prefix is not a folder
    all.clear();
    EXPECT_EQ(ResourceStore::UnloadUnused(), 3u);
}

// Only a plain file within its kind's cap is read; a folder (whose reported size once went
// to an allocation), a pipe (which once left the reader waiting) or an oversized file is a
// missing resource.
TEST_F(Resources, OnlyPlainFilesWithinTheirCapAreRead) {
    auto root = runner.DataDir() / "store";
    std::filesystem::create_directories(root / "Folder.json");
    std::filesystem::create_directories(root / "Scenes");
    ASSERT_EQ(mkfifo((root / "Pipe.json").c_str(), 0600), 0);
    std::ofstream(root / "Good.json") << R"({"$type": "Config", "count": 3})";
    std::filesystem::resize_file(root / "Good.json", 40);  // exactly 40 bytes
    {
        std::ofstream big(root / "Big.json");
        big << R"({"$type": "Config", "count": 4})";
    }
    std::filesystem::resize_file(root / "Big.json", ResourceStore::kMaxJsonBytes + 1);
    std::ofstream(root / "manifest.json") << R"({"resources":[
        {"path":"Folder","file":"Folder.json","kind":"json"},
        {"path":"Pipe","file":"Pipe.json","kind":"json"},
        {"path":"Big","file":"Big.json","kind":"json"},
        {"path":"Good","file":"Good.json","kind":"json"}]})";
    ASSERT_TRUE(ResourceStore::SetRoot(root));
    for (const char* path : {"Folder", "Pipe", "Big"}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(ResourceStore::ReadBytes(*ResourceStore::Find(path)));
        EXPECT_FALSE(ResourceStore::Load<Config>(path));
        EXPECT_TRUE(log.Contains(std::string("Resource not found: '") + path + "'"));
    }
    EXPECT_FALSE(ResourceStore::ReadFile(root / "Scenes"));
    EXPECT_FALSE(ResourceStore::ReadFile(root / "Good.json", 39));
    EXPECT_EQ(ResourceStore::ReadFile(root / "Good.json", 40)->size(), 40u);
}

// Holds a resource the way a renderer holds its sprite.
struct Holder : Component {
    std::shared_ptr<Blob> blob;
};

// Scene loads let go of what the last two scenes did not use: going back to the scene just
// left finds its resources at hand, and what a surviving object holds stays the same object.
TEST_F(Resources, SceneLoadsDropWhatTheLastTwoScenesDidNotUse) {
    for (const char* name : {"menu", "late", "music", "game"}) ResourceStore::Mount(name, "txt", name);
    // Loaded by the scene's start, not while the scene is built.
    struct LateHolder : Holder {
        void Start() override { blob = ResourceStore::Load<Blob>("late"); }
    };
    Scenes::Register("Menu", [] {
        SceneObject::Create("menu")->AddComponent<Holder>()->blob = ResourceStore::Load<Blob>("menu");
        SceneObject::Create("late")->AddComponent<LateHolder>();
        auto* music = SceneObject::Create("music");
        music->AddComponent<Holder>()->blob = ResourceStore::Load<Blob>("music");
        World::KeepAcrossLoads(music);
    });
    Scenes::Register("Game", [] {
        SceneObject::Create("game")->AddComponent<Holder>()->blob = ResourceStore::Load<Blob>("game");
    });
    Scenes::Register("Empty", [] {});
    runner.Start("Menu");
    runner.Frame();
    auto look = [](const char* path) { return ResourceStore::Load<Blob>(path).get(); };
    const Blob* menu = look("menu");
    const Blob* late = look("late");
    const Blob* music = look("music");

    for (const char* scene : {"Game", "Menu", "Game", "Menu"}) {
        SCOPED_TRACE(scene);
        Scenes::Load(scene);
        runner.Frame();
        EXPECT_EQ(ResourceStore::CachedCount(), 4u);
    }
    EXPECT_EQ(look("menu"), menu);
    EXPECT_EQ(look("late"), late);

    std::weak_ptr<Blob> game = ResourceStore::Load<Blob>("game");
    std::weak_ptr<Blob> menuLeft = ResourceStore::Load<Blob>("menu");
    // Neither the menu just left nor this scene used the game's resource.
    Scenes::Load("Empty");
    runner.Frame();
    EXPECT_TRUE(game.expired());
    EXPECT_FALSE(menuLeft.expired());
    EXPECT_EQ(ResourceStore::CachedCount(), 3u);
    Scenes::Load("Empty");  // now the menu's too: all but the music
    runner.Frame();
    EXPECT_TRUE(menuLeft.expired());
    EXPECT_EQ(ResourceStore::CachedCount(), 1u);
    EXPECT_EQ(look("music"), music);
    EXPECT_EQ(ResourceStore::Load<Blob>("menu")->bytes, "menu");  // a fresh load when asked again
}

// A sprite keeps its texture loaded through the store: when the sprite goes, the texture that
// only it held goes in the same sweep.
struct Wrapper {
    std::shared_ptr<Blob> inner;
};

TEST_F(Resources, WhatOnlyADroppedResourceHeldGoesWithIt) {
    ResourceStore::RegisterLoader<Wrapper>({"pair"}, [](const ResourceEntry&) {
        auto w = std::make_shared<Wrapper>();
        w->inner = ResourceStore::Load<Blob>("texture");
        return w;
    });
    ResourceStore::Mount("sprite", "pair", "");
    ResourceStore::Mount("texture", "txt", "pixels");
    ResourceStore::Mount("other", "txt", "");
    std::weak_ptr<Blob> texture;
    {
        auto sprite = ResourceStore::Load<Wrapper>("sprite");
        texture = sprite->inner;
    }
    auto other = ResourceStore::Load<Blob>("other");  // held by someone: stays
    EXPECT_EQ(ResourceStore::UnloadIdle(2), 0u);
    EXPECT_EQ(ResourceStore::CachedCount(), 3u);
    EXPECT_EQ(ResourceStore::UnloadIdle(2), 2u);
    EXPECT_TRUE(texture.expired());
    EXPECT_EQ(ResourceStore::CachedCount(), 1u);
    EXPECT_EQ(ResourceStore::Load<Blob>("other"), other);
}

}  // namespace
