#pragma once
// The pack and item menus: an endless carousel of big icon buttons each, and the arrows
// that push a carousel by half a screen.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"

// Forward declarations are enough, since both classes are named here just through references and
// pointers; code that uses their members needs their own headers.
class UnlimitedScroll;
class CloseWindow;
// The fixed underlying type lets the enum be passed by value before its values are known; the full
// definition must also say int.
enum class typeWindow : int;

class MenuItemBtn : public engine::Component {
public:
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Button> _btn;
    std::string _id;

    const char* TypeName() const override { return "MenuItemBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Ini(const std::string& id, std::shared_ptr<engine::Sprite> ico, std::function<void(const std::string&)> onClick);
    // An item icon's mark once its picture was finished: a gold star in the icon's top-right
    // corner, 24 % of the icon's shorter side.
    void ShowFinished(bool finished);
    // A pack card's marks: a dot per item, filled for each finished one (a bar that fills past
    // 12 items), and a ribbon once all are finished.
    void ShowPackProgress(int finished, int total);
    static constexpr int kMaxDots = 12;

private:
    std::function<void(const std::string&)> _onClick;
    engine::Event<>::Handler _clickHandler;
};

class PacksSceneController : public engine::Component {
public:
    engine::Ref<UnlimitedScroll> _scroll;
    std::shared_ptr<engine::Template> _menuItemBtnPref;
    std::vector<std::shared_ptr<engine::Template>> _extraItemToScroll;
    std::shared_ptr<engine::Template> _settWndPref;
    engine::Ref<engine::Button> _settingBtn;
    std::shared_ptr<engine::SpriteAtlas> _atlasItems;

    const char* TypeName() const override { return "PacksSceneController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ClickItemIco(const std::string& packId);
    void OpenSetting();
    void OnOpenWindow(typeWindow type, CloseWindow* sender);
    void OnCloseWindow(typeWindow type, CloseWindow* sender);

private:
    void BuildView();
    bool _shownMyPictures = false;
};

class ItemsSceneController : public engine::Component {
public:
    engine::Ref<engine::Image> _bg;
    engine::Ref<UnlimitedScroll> _scroll;
    std::shared_ptr<engine::Template> _menuItemBtnPref;
    engine::Ref<engine::Button> _backBtn;
    std::shared_ptr<engine::SpriteAtlas> _assetItems;

    const char* TypeName() const override { return "ItemsSceneController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void ClickItemIco(const std::string& itemId);
    void ClickBack();

private:
    bool BuildView();
};

class UnlimScrollBtn : public engine::Component {
public:
    engine::Ref<engine::Button> _left;
    engine::Ref<engine::Button> _right;
    engine::Ref<UnlimitedScroll> _scroll;
    // The carousel's MoveToSec takes seconds first and distance second, both floats, so passing
    // these fields in their declared order would compile unnoticed.
    float dist = 100;
    float sec = 2;

    const char* TypeName() const override { return "UnlimScrollBtn"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void ClickRight();
    void ClickLeft();
};

// The first sprite whose name begins with the key, in atlas order (none when no name does).
std::shared_ptr<engine::Sprite> FindIcon(const std::vector<std::shared_ptr<engine::Sprite>>& icons,
                                         const std::string& key);
// Pack and item pairs whose banner stays away while they are played.
bool IsBannerFreeItem(const std::string& pack, const std::string& item);
void RegisterMenuSceneComponents();
