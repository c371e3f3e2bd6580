#include <gtest/gtest.h>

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

// Holds a resource the way a renderer holds its sprite.
struct Holder : Component {
    std::shared_ptr<Blob> blob;
};

// A scene load lets go of what only the old scene used; what the new scene or a surviving
// object holds stays the very same object.
TEST_F(Resources, ASceneLoadDropsWhatOnlyTheOldSceneHeld) {
    for (const char* name : {"menu", "shared", "music", "game"}) ResourceStore::Mount(name, "txt", name);
    std::weak_ptr<Blob> menuOnly;
    Scenes::Register("Menu", [&] {
        for (const char* name : {"menu", "shared"})
            SceneObject::Create(name)->AddComponent<Holder>()->blob = ResourceStore::Load<Blob>(name);
        menuOnly = ResourceStore::Load<Blob>("menu");
        auto* music = SceneObject::Create("music");
        music->AddComponent<Holder>()->blob = ResourceStore::Load<Blob>("music");
        World::KeepAcrossLoads(music);
    });
    Scenes::Register("Game", [] {
        for (const char* name : {"game", "shared"})
            SceneObject::Create(name)->AddComponent<Holder>()->blob = ResourceStore::Load<Blob>(name);
    });
    runner.Start("Menu");
    runner.Frame();
    auto shared = ResourceStore::Load<Blob>("shared");
    auto music = ResourceStore::Load<Blob>("music");
    shared.reset();  // only the scenes hold it now
    const Blob* sharedBefore = ResourceStore::Load<Blob>("shared").get();
    ASSERT_EQ(ResourceStore::CachedCount(), 3u);

    Scenes::Load("Game");
    runner.Frame();
    EXPECT_TRUE(menuOnly.expired());
    EXPECT_EQ(ResourceStore::CachedCount(), 3u);  // shared, music, game
    EXPECT_EQ(ResourceStore::Load<Blob>("shared").get(), sharedBefore);
    EXPECT_EQ(ResourceStore::Load<Blob>("music"), music);
    // Asked for again, it comes back as a fresh load.
    EXPECT_EQ(ResourceStore::Load<Blob>("menu")->bytes, "menu");
}

}  // namespace
