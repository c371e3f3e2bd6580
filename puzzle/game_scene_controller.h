#pragma once
// The game scene: makes the chosen item, keeps its parts clear of the banner, hints after a
// while, and celebrates the finished picture before moving on.

#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

class BalloonsControler;
class PrizeBtn;
class BannerController;
class ItemObj;
namespace Animation {
class IItemAnim;
}
namespace Focused {
class FocusObject;
}

class HelpHandController : public engine::Component {
public:
    float _wait = 4;
    engine::Ref<engine::SceneObject> _hand;
    engine::Ref<ItemObj> _itemObj;
    engine::RoutineHandle _waitChangeFocus;

    const char* TypeName() const override { return "HelpHandController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Ini(ItemObj* itemObj);
    void OnChangeFocus(Focused::FocusObject* focusObj, bool state);
    void OnEndGame();

private:
    engine::Routine ShowAfterWait(engine::Ref<Focused::FocusObject> focusObj);
};

class GameSceneController : public engine::Component {
public:
    engine::Ref<BalloonsControler> _baloons;
    engine::Ref<PrizeBtn> _prizeBtn;
    engine::Ref<engine::Button> _closeBtn;
    std::shared_ptr<engine::AudioClip> _finishSound;
    engine::Ref<HelpHandController> _helpHandController;
    engine::Ref<BannerController> _banner;
    // The camera button, shown over the finished picture.
    engine::Ref<engine::SceneObject> _screenshotBtn;
    bool _needPrize = false;
    std::vector<engine::Ref<Animation::IItemAnim>> _itemAnim;

    const char* TypeName() const override { return "GameSceneController"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    void GoToItemMenu();
    void OpenPrizeScene();
    void OnEndGame();
    void OnDestroyLastBalloon();
    ItemObj* Item() const { return _item.Get(); }
    // The banner and the button home, in viewport units, as the window now is: what the
    // picture and the scattered parts must stay clear of.
    std::vector<engine::Rect> ScreenBlocks() const;
    // The window changed shape: the item lays itself out again.
    void Refit();

private:
    engine::Routine ResetPrizeCountNextFrame();
    engine::Ref<ItemObj> _item;
};
