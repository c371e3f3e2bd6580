#pragma once
// The more-games window: one slot per game, authored with the maker's default games; the
// downloaded tiles take the first slots and push the defaults to the right. A store page
// opens only behind the parental gate.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/data/template.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "promo/more_games_queue.h"
#include "windows/window_controller.h"

namespace MoreGamesWnd {

class MoreGameSlot : public engine::Component {
public:
    std::shared_ptr<engine::Template> _calculatorPref;
    engine::Ref<engine::Button> _btn;
    std::string _urlAndr;
    std::string _urlAndrHMS;
    std::string _urlIOS;
    engine::Ref<engine::Image> _image;
    engine::Ref<engine::Text> _textApp;

    const char* TypeName() const override { return "MoreGameSlot"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    // An empty link or name keeps the authored one.
    void Ini(std::shared_ptr<engine::Sprite> sprite, const std::string& nameApp, const std::string& url);
    void Copy(const MoreGameSlot& moreGameSlot);
    void Click();

    // What a right answer at the gate opens.
    static void OpenStore(const std::string& url);
};

class MoreGameWnd : public CloseWindow {
public:
    engine::Ref<engine::Button> _closeBtn;
    std::vector<engine::Ref<MoreGameSlot>> _moreGameSlots;

    const char* TypeName() const override { return "MoreGameWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;

    // textures[i] and apps[i] belong to queue slot i.
    void Ini(const std::vector<std::shared_ptr<engine::Sprite>>& textures,
             const std::vector<MoreGames::MoreGamesQueue::Data>& apps);
    void ClickClose();
    engine::Button* CloseButton() const override { return _closeBtn.Get(); }
};

}  // namespace MoreGamesWnd
