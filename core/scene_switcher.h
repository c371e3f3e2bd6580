#pragma once
// Scene names, and the two small components that let an authored button switch scenes:
// SceneSwitcher (one surviving instance that remembers the scene it left) and
// SceneSwitchButton.

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace SceneNames {
inline constexpr const char* PacksScene = "PacksScene";
inline constexpr const char* ItemsScene = "ItemsScene";
inline constexpr const char* GameScene = "GameScene";
inline constexpr const char* PrizeScene = "PrizeScene";
inline constexpr const char* CarScene = "CarScene";
}  // namespace SceneNames

class SceneSwitcher : public engine::Component {
public:
    static inline engine::Ref<SceneSwitcher> instate;
    std::string PreviousScene;
    std::string CurrentScene;

    const char* TypeName() const override { return "SceneSwitcher"; }
    void Awake() override;

    static void StaticLoadScene(const std::string& sceneName);
    void LoadScene(const std::string& sceneName);
    static void RestartScene();
    static void LoadPreviousScene();
};

class SceneSwitchButton : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    std::string LoadSceneName;

    const char* TypeName() const override { return "SceneSwitchButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnButtonClick();
};
