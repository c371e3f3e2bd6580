#pragma once
// The set of living scene objects and the life-cycle machinery behind them. Game code uses
// SceneObject, Component and the free functions of scene_object.h; the frame loop, the scene
// loader and the template loader use World.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/scene_object.h"

namespace engine {

class World {
public:
    // An object that is not awake yet: the caller adds components, then calls Activate.
    static SceneObject* NewObject(std::string name, SceneObject::Kind kind);
    static void RegisterComponent(Component* c, uint32_t callbacks);
    // Sets tag and active flag and links the object under parent, without any life-cycle call.
    static void InitObject(SceneObject* obj, std::string tag, bool active, Transform* parent);

    // Runs Awake and OnEnable (or OnDisable) wherever the active state of obj's subtree
    // now asks for it.
    static void RefreshActivation(SceneObject* obj);
    static void AwakeComponent(Component* c);

    static void MarkForDestroy(SceneObject* obj, float delaySeconds);
    static void MarkForDestroy(Component* c, float delaySeconds);
    static void DestroyTree(SceneObject* obj);
    static void DestroyComponent(Component* c);
    // Keeps a detached component's memory until the end of the frame.
    static void Bury(std::unique_ptr<Component> c);
    // End of frame: runs due destroys (and those they cause), then frees their memory.
    static void FlushDestroys();

    static void RunStarts();
    static void RunUpdates();
    static void RunFixedUpdates();
    static void RunLateUpdates();
    static void RunOnGUI();
    static void SendApplicationFocus(bool focused);

    // Destroys every object that does not survive scene loads and frees them at once (a load
    // runs first in the frame, when no code holds on to them), so that what they held is let go
    // of before the new scene loads.
    static void UnloadScene();
    static void BeginScene();  // objects created from now on belong to a new scene
    static uint64_t CurrentScene();
    static void KeepAcrossLoads(SceneObject* obj);

    static std::vector<SceneObject*> Roots();
    static std::vector<SceneObject*> AllObjects();
    static int RootIndex(const SceneObject* obj);
    static size_t ObjectCount();
    static size_t ComponentCount();

    // Destroys everything, persistent objects included (shutdown, tests).
    static void Clear();

private:
    // Frees the memory of destroyed objects and components.
    static void FreeDestroyed();
    template <class F>
    static void RunPhase(uint32_t flag, const char* name, F&& call);
};

}  // namespace engine
