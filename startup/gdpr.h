#pragma once
// The pieces for asking consent to personalised advertising: the stored tri-state answer,
// the regions that require asking, the consent window and the tracking-request view. They
// stand ready; nothing in the game opens the window or reads the answer yet.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

class TextLink;

class GDPRPermission {
public:
    static constexpr const char* GDPR_FLAG = "GDPRFLAG";
    static constexpr std::array<std::string_view, 27> GDPR_KEYS = {
        "AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE",
        "IT", "LT", "LU", "MT", "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
    static inline engine::Event<std::optional<bool>> OnChangeAgree;

    // Stored 0 (or missing): not asked; 1: agreed; anything else: declined.
    static std::optional<bool> AgreeTarget();
    static void AgreeTarget(std::optional<bool> value);
    static bool IsNeedRegion();
    static bool IsNeedRegion(std::string_view region);
};

class GDPRWnd : public engine::Component {
public:
    engine::Ref<engine::Button> _yesBtn;
    engine::Ref<engine::Button> _noBtn;
    engine::Ref<TextLink> _textLink;
    engine::Ref<engine::Text> _Policy;
    engine::Event<GDPRWnd*, bool> OnCloseWnd;
    // "OpenWnd", "ClickYes", "ClickNo": what the analytics event "GDPRWnd" reports.
    static inline engine::Event<std::string> OnWndAction;

    const char* TypeName() const override { return "GDPRWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void OnClickYes();
    void OnClickNo();
};

class GDPRSettingWnd {};

namespace Ads::ATTRequest {

class ATTWndView : public engine::Component {
public:
    engine::Event<> OnDestroyHandle;
    // The view's button that asks for the permission.
    engine::Ref<engine::Button> _requestBtn;

    const char* TypeName() const override { return "ATTWndView"; }
    void Fields(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    void RequestAuthorizationTracking();
};

}  // namespace Ads::ATTRequest

void RegisterStartupComponents();
