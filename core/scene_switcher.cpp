/*
 * Keeps one switcher alive across scene loads and routes the static calls and the buttons through
 * it. The first instance to wake registers itself in instate; a button only holds a scene name and
 * passes it on when clicked.
 */
#include "core/scene_switcher.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/fields.h"

void SceneSwitcher::Awake() {
    if (instate && instate.Get() != this) {
        // A duplicate that came with a newly loaded scene.
        engine::Destroy(&GetSceneObject());
        // Leaving here keeps the doomed duplicate from replacing the registered instance, whose
        // scene names must survive.
        return;
    }
    if (!instate) {
        instate = this;
        engine::KeepAcrossLoads(&GetSceneObject());
    }
}

void SceneSwitcher::StaticLoadScene(const std::string& sceneName) {
    if (SceneSwitcher* s = instate.Get())
        s->LoadScene(sceneName);
    else
        engine::Log::Error("No scene switcher is alive to load '", sceneName, "'");
}

void SceneSwitcher::LoadScene(const std::string& sceneName) {
    engine::Scenes::Load(sceneName);
    if (CurrentScene.empty()) CurrentScene = engine::Scenes::ActiveName();
    // The old name has to be saved before it is overwritten: going from ItemsScene to GameScene
    // leaves PreviousScene at ItemsScene and CurrentScene at GameScene.
    PreviousScene = CurrentScene;
    CurrentScene = sceneName;
}

void SceneSwitcher::RestartScene() {
    if (SceneSwitcher* s = instate.Get()) s->LoadScene(engine::Scenes::ActiveName());
}

void SceneSwitcher::LoadPreviousScene() {
    if (SceneSwitcher* s = instate.Get()) s->LoadScene(s->PreviousScene);
}

void SceneSwitchButton::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "button", button);
    engine::Field(v, "LoadSceneName", LoadSceneName);
}

void SceneSwitchButton::Awake() {
    if (LoadSceneName.empty()) return;
    // An authored button wins; otherwise the one on the same object is used.
    if (!button) button = GetComponent<engine::Button>();
    if (engine::Button* b = button.Get()) b->onClick += engine::Handler<&SceneSwitchButton::OnButtonClick>(this);
}

void SceneSwitchButton::OnButtonClick() { SceneSwitcher::StaticLoadScene(LoadSceneName); }
