/*
 * Keeps the consent answer in the preferences, tells whether a region requires asking, and drives
 * the two windows that ask. GDPRWnd reports a click through its events and then destroys itself;
 * it does not store the answer, which is left to whoever listens to OnCloseWnd. Both windows hide
 * the banner when they wake.
 */
#include "startup/gdpr.h"

#include <algorithm>

#include "ads/ads_controller.h"
#include "core/localize.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/data/component_registry.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "engine/data/template.h"
#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "startup/order_action_controller.h"
#include "windows/text_link.h"

std::optional<bool> GDPRPermission::AgreeTarget() {
    const int v = engine::Preferences::GetInt(GDPR_FLAG, 0);
    if (v == 0) return std::nullopt;
    return v == 1;
}

void GDPRPermission::AgreeTarget(std::optional<bool> value) {
    // No answer, yes and no become 0, 1 and -1, which the getter turns back. Storing comes before
    // the event, so a listener can already read the new answer.
    engine::Preferences::SetInt(GDPR_FLAG, !value ? 0 : *value ? 1 : -1);
    OnChangeAgree.Raise(value);
}

bool GDPRPermission::IsNeedRegion(std::string_view region) {
    // The match is exact and case-sensitive: "DE" is found, "de" is not.
    return std::find(GDPR_KEYS.begin(), GDPR_KEYS.end(), region) != GDPR_KEYS.end();
}

bool GDPRPermission::IsNeedRegion() { return IsNeedRegion(engine::Services::DeviceInfo().RegionCode()); }

// --- the consent window ----------------------------------------------------------------------

void GDPRWnd::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_yesBtn", _yesBtn);
    engine::Field(v, "_noBtn", _noBtn);
    engine::Field(v, "_textLink", _textLink);
    engine::Field(v, "_Policy", _Policy);
}

void GDPRWnd::Awake() {
    if (engine::Button* b = _yesBtn.Get()) b->onClick += engine::Handler<&GDPRWnd::OnClickYes>(this);
    if (engine::Button* b = _noBtn.Get()) b->onClick += engine::Handler<&GDPRWnd::OnClickNo>(this);
    if (engine::Text* t = _Policy.Get()) {
        std::string policy = LocalizeExtensions::Localize("Others/GDPRPolicy");
        if (TextLink* link = _textLink.Get()) policy = link->ChangeStyle(policy);
        t->text = policy;
    }
    Kobbly::Ads::AdsController::HideBanner();
    // OnWndAction is static, so a listener can subscribe before a window exists and still catch
    // this first event.
    OnWndAction.Raise("OpenWnd");
}

void GDPRWnd::OnDestroy() {
    if (engine::Button* b = _yesBtn.Get()) b->onClick -= engine::Handler<&GDPRWnd::OnClickYes>(this);
    if (engine::Button* b = _noBtn.Get()) b->onClick -= engine::Handler<&GDPRWnd::OnClickNo>(this);
}

void GDPRWnd::OnClickYes() {
    // Both events go out before Destroy, so listeners get a pointer to a window that is still
    // alive.
    OnCloseWnd.Raise(this, true);
    OnWndAction.Raise("ClickYes");
    engine::Destroy(&GetSceneObject());
}

void GDPRWnd::OnClickNo() {
    OnCloseWnd.Raise(this, false);
    OnWndAction.Raise("ClickNo");
    engine::Destroy(&GetSceneObject());
}

// Declared with the ads configuration; defined here, where the window's type is complete.
GDPRWnd* Kobbly::Ads::ConfigAds::GDPRWnd() const {
    // Inside this function the plain name GDPRWnd means the function itself, so the leading :: is
    // needed to reach the class. Each call creates another window; without a template the result
    // is null.
    return _gdprWnd ? engine::Instantiate<::GDPRWnd>(_gdprWnd) : nullptr;
}

// --- the tracking-request view ---------------------------------------------------------------

namespace Ads::ATTRequest {

void ATTWndView::Fields(engine::FieldVisitor& v) { engine::Field(v, "_requestBtn", _requestBtn); }

void ATTWndView::Awake() {
    Kobbly::Ads::AdsController::HideBanner();
    if (engine::Button* b = _requestBtn.Get()) b->onClick += engine::Handler<&ATTWndView::RequestAuthorizationTracking>(this);
}

void ATTWndView::OnDestroy() {
    if (engine::Button* b = _requestBtn.Get()) b->onClick -= engine::Handler<&ATTWndView::RequestAuthorizationTracking>(this);
    OnDestroyHandle.Raise();
}

// A click only writes a warning here: the view stays open and no answer is reported.
void ATTWndView::RequestAuthorizationTracking() {
    engine::Log::Warning("The tracking permission dialog can be requested on iOS only");
}

}  // namespace Ads::ATTRequest

void RegisterStartupComponents() {
    using engine::ComponentRegistry;
    ComponentRegistry::Register<Kobbly::OrderAction::OrderActionController>("OrderActionController");
    ComponentRegistry::Register<GDPRWnd>("GDPRWnd");
    ComponentRegistry::Register<Ads::ATTRequest::ATTWndView>("ATTWndView");
}
