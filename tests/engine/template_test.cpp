/*
 * Turns JSON templates into live objects and checks what comes out: references, parenting, copies
 * of living objects, bad input, scene files and the cap on nesting. Two small component types list
 * their data through Fields, and the fixture registers them by name and mounts a note and a prefab
 * as in-memory resources before each test. A test then loads or parses a template, instantiates it
 * and reads the components directly. Registering and mounting come before loading, because the
 * JSON refers to component types and resources by name.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/world.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/data/template.h"
#include "engine/testing/test_runner.h"

using namespace engine;

namespace {

struct Note {
    std::string text;
};

// A minimal target for references: the id tells which of the two parts a resolved path reached.
struct Part : Component {
    int _id = 0;
    void Fields(FieldVisitor& v) override { Field(v, "_id", _id); }
};

// Holds one field of each sort a template must fill: a number, a list of component references, a
// Transform, a scene object and a shared resource. The 0.2 default is what remains when the JSON
// value cannot be read as a number.
struct Item : Component {
    float _minDist = 0.2f;
    std::vector<Ref<Part>> _parts;
    Ref<Transform> _content;
    Ref<SceneObject> _outside;
    std::shared_ptr<Note> _note;
    // Left out of Fields on purpose of the check: it is an observation made in Awake, not data
    // from the template.
    bool sawPartsInAwake = false;
    void Fields(FieldVisitor& v) override {
        Field(v, "_minDist", _minDist);
        Field(v, "_parts", _parts);
        Field(v, "_content", _content);
        Field(v, "_outside", _outside);
        Field(v, "_note", _note);
    }
    // Records the state at wake time, because a look at the list after Instantiate returns could
    // not tell whether the references were filled before or after Awake.
    void Awake() override {
        sawPartsInAwake = _parts.size() == 2 && _parts[0] && _parts[1];
    }
};

// Five objects: Item, Parts, A, B and Zones. Reference paths start below the object that carries
// the component, and "Parts/B:Part" also names the component type after the colon. "Notes/hello"
// is a resource path instead. Zones is inactive, so its reference has to resolve to a sleeping
// object.
const char* kItem = R"({"$type": "Template", "root": {
  "name": "Item",
  "transform": {"position": [1, 2, 0]},
  "components": [{"type": "Item", "_minDist": 0.5, "_parts": ["Parts/A", "Parts/B:Part"],
                  "_content": "Zones", "_note": "Notes/hello"}],
  "children": [
    {"name": "Parts", "children": [
      {"name": "A", "components": [{"type": "Part", "_id": 1}]},
      {"name": "B", "transform": {"position": [3, 0, 0]}, "components": [{"type": "Part", "_id": 2}]}]},
    {"name": "Zones", "active": false}
  ]}})";

class Templates : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Register<Part>("Part");
        ComponentRegistry::Register<Item>("Item");
        // Ties the extension "txt" to Note, so the note mounted below reaches the _note field as a
        // shared object.
        ResourceStore::RegisterLoader<Note>({"txt"}, [](const ResourceEntry& e) {
            auto n = std::make_shared<Note>();
            n->text = *ResourceStore::ReadBytes(e);
            return n;
        });
        ResourceStore::Mount("Notes/hello", "txt", "hello");
        ResourceStore::Mount("Prefabs/Item", "json", kItem);
    }
    TestRunner runner;
};

TEST_F(Templates, InstantiateResolvesReferencesIntoTheCopyBeforeAwake) {
    auto tpl = ResourceStore::Load<Template>("Prefabs/Item");
    ASSERT_TRUE(tpl);
    EXPECT_EQ(tpl->ObjectCount(), 5u);
    // Two copies of one template, so that a reference leading into the other copy, or back into
    // the template, would show.
    Item* a = Instantiate<Item>(tpl);
    Item* b = Instantiate<Item>(tpl);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->sawPartsInAwake);
    EXPECT_FLOAT_EQ(a->_minDist, 0.5f);
    ASSERT_EQ(a->_parts.size(), 2u);
    EXPECT_EQ(a->_parts[1]->_id, 2);
    // Each copy points into itself.
    EXPECT_TRUE(a->_parts[0]->GetTransform().IsChildOf(&a->GetTransform()));
    EXPECT_TRUE(b->_parts[0]->GetTransform().IsChildOf(&b->GetTransform()));
    EXPECT_NE(a->_parts[0].Get(), b->_parts[0].Get());
    EXPECT_EQ(a->_content->GetSceneObject().Name(), "Zones");
    EXPECT_FALSE(a->_content->GetSceneObject().ActiveSelf());
    ASSERT_TRUE(a->_note);
    EXPECT_EQ(a->_note->text, "hello");
    EXPECT_EQ(a->_note, b->_note);  // one cached resource
    // B stands at local x 3 under a root at x 1, and Parts adds nothing: 1 + 3 = 4.
    EXPECT_FLOAT_EQ(a->_parts[1]->GetTransform().Position().x, 4);
}

TEST_F(Templates, InstantiateUnderAParentKeepsLocalValues) {
    auto tpl = ResourceStore::Load<Template>("Prefabs/Item");
    SceneObject* parent = SceneObject::Create("parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    Item* a = Instantiate<Item>(tpl, &parent->GetTransform());
    EXPECT_FLOAT_EQ(a->GetTransform().Position().x, 11);
    // With the third argument true the authored position is taken as a world position: x stays 1
    // under a parent at 10, where the copy above came to 10 + 1 = 11.
    Item* b = Instantiate<Item>(tpl, &parent->GetTransform(), true);
    EXPECT_FLOAT_EQ(b->GetTransform().Position().x, 1);
}

TEST_F(Templates, CopyOfALivingObjectRemapsInsideAndKeepsOutsideReferences) {
    auto tpl = ResourceStore::Load<Template>("Prefabs/Item");
    Item* a = Instantiate<Item>(tpl);
    SceneObject* elsewhere = SceneObject::Create("elsewhere");
    // This object lies outside the tree being copied, so there is no counterpart to remap to and
    // the copy must point at the same one.
    a->_outside = elsewhere;
    a->_parts[0]->_id = 9;  // run-time state is copied like authored state
    auto note = std::make_shared<Note>();
    note->text = "made at run time";
    // This note has no path in the store, so the copy cannot find it by name and must share the
    // pointer itself.
    a->_note = note;
    Item* copy = InstantiateCopy(*a);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, a);
    EXPECT_TRUE(copy->_parts[0]->GetTransform().IsChildOf(&copy->GetTransform()));
    EXPECT_EQ(copy->_parts[0]->_id, 9);
    EXPECT_EQ(copy->_outside.Get(), elsewhere);
    EXPECT_EQ(copy->_note, note);
}

TEST_F(Templates, BrokenTemplatesAreLoggedNotFatal) {
    LogCapture log;
    ResourceStore::Mount("Prefabs/Bad", "json", "{ not json");
    EXPECT_FALSE(ResourceStore::Load<Template>("Prefabs/Bad"));
    // Three faults in one file: an unknown component type, a path that leads nowhere and text
    // where a number belongs. The rest must still load, with a log line for each.
    ResourceStore::Mount("Prefabs/Odd", "json", R"({"root": {"name": "x",
        "components": [{"type": "NoSuchType"}, {"type": "Item", "_parts": ["Nope"], "_minDist": "far"}]}})");
    auto odd = ResourceStore::Load<Template>("Prefabs/Odd");
    ASSERT_TRUE(odd);
    Item* item = Instantiate<Item>(odd);
    ASSERT_TRUE(item);
    EXPECT_FLOAT_EQ(item->_minDist, 0.2f);
    // The unresolved path leaves an empty entry in the list.
    EXPECT_FALSE(item->_parts[0]);
    EXPECT_TRUE(log.Contains("NoSuchType"));
    EXPECT_TRUE(log.Contains("Nope"));
    EXPECT_TRUE(log.Contains("_minDist"));
}

TEST_F(Templates, SceneFilesLoadFromTheStore) {
    // No scene is registered in code here: the name "Menu" is found as the resource "Scenes/Menu".
    // The reference "Other/Child" starts at a different root object of the scene, not below Item.
    ResourceStore::Mount("Scenes/Menu", "json", R"({"$type": "Scene", "objects": [
        {"name": "Item", "components": [{"type": "Item", "_content": "Other/Child"}]},
        {"name": "Other", "children": [{"name": "Child"}]}]})");
    EXPECT_TRUE(Scenes::Exists("Menu"));
    runner.Start("Menu");
    runner.Frame();
    SceneObject* item = SceneObject::Find("Item");
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->GetComponent<Item>()->_content);
    EXPECT_EQ(item->GetComponent<Item>()->_content->GetSceneObject().Name(), "Child");
}

// A tree `levels` deep, one object a level; as a template or as a scene.
std::string Nested(int levels, bool scene = false) {
    std::string open, close;
    for (int i = 1; i <= levels; ++i) {
        // The closing text grows at the front so that it mirrors the opening one. Two levels give
        // an opening of L1 with a children list, then L2, and a closing of "}" followed by "]}".
        open += R"({"name": "L)" + std::to_string(i) + R"(")";
        if (i < levels) open += R"(, "children": [)";
        close = (i < levels ? "]}" : "}") + close;
    }
    return scene ? R"({"$type": "Scene", "objects": [)" + open + close + "]}"
                 : R"({"$type": "Template", "root": )" + open + close + "}";
}

// Puts the chain template under itself when it wakes: nesting counted through templates.
struct Nest : Component {
    // Waking instantiates the next link, whose own Awake does the same, so the chain recurses
    // until an Instantiate is refused.
    void Awake() override { Instantiate(*ResourceStore::Load<Template>("Prefabs/Chain"), &GetTransform()); }
};

// Nesting is capped at 64 levels of objects: a deeper file is refused with a line naming it
// (once a crash at 20 000 levels), and a template that would go deeper under its parent,
// itself put there by a template, is not built at all.
TEST_F(Templates, NestingStopsAtSixtyFourLevels) {
    struct Case {
        int levels;
        bool scene;
        bool loads;
    };
    // 64 is the last depth accepted and 65 the first refused; 20000 shows that great depth is
    // refused without exhausting the stack.
    for (const Case& c : {Case{64, false, true}, Case{65, false, false}, Case{20000, false, false},
                          Case{64, true, true}, Case{20000, true, false}}) {
        SCOPED_TRACE(std::to_string(c.levels) + (c.scene ? " scene" : " template"));
        LogCapture log;
        auto tpl = Template::Parse(Nested(c.levels, c.scene), "Prefabs/Deep");
        EXPECT_EQ(static_cast<bool>(tpl), c.loads);
        EXPECT_EQ(log.Contains("'Prefabs/Deep' nests its objects more than 64 levels deep"), !c.loads);
    }
    // 10 levels under an object at level 55 make 65.
    auto ten = Template::Parse(Nested(10), "Prefabs/Ten");
    ASSERT_TRUE(ten);
    SceneObject* top = SceneObject::Create("top");
    Transform* at = &top->GetTransform();
    // Top is level 1 and the loop adds levels 2 to 55, so `at` ends on level 55.
    for (int i = 2; i <= 55; ++i) {
        SceneObject* o = SceneObject::Create("o");
        o->GetTransform().SetParent(at, false);
        at = &o->GetTransform();
    }
    const size_t before = World::ObjectCount();
    LogCapture log;
    EXPECT_FALSE(Instantiate(*ten, at));
    EXPECT_EQ(World::ObjectCount(), before);
    EXPECT_TRUE(log.Contains("'Prefabs/Ten' under 'o' would nest objects 65 levels deep"));
    // One level higher the same template fits: 54 + 10 = 64.
    EXPECT_TRUE(Instantiate(*ten, at->Parent()));
    // A template that puts itself under its own root stops at the cap.
    ComponentRegistry::Register<Nest>("Nest");
    ResourceStore::Mount("Prefabs/Chain", "json", R"({"root": {"name": "Link", "components": [{"type": "Nest"}]}})");
    const size_t start = World::ObjectCount();
    EXPECT_TRUE(Instantiate(*ResourceStore::Load<Template>("Prefabs/Chain")));
    // The first link is level 1 and each waking link adds one more. The 64th is refused its child,
    // which gives the single log line, while the outermost call still succeeds.
    EXPECT_EQ(World::ObjectCount() - start, 64u);
    EXPECT_EQ(log.Count("'Prefabs/Chain' under 'Link' would nest objects 65 levels deep"), 1);
}

}  // namespace
