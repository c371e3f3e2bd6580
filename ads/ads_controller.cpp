/*
 * Decides which network shows a banner, interstitial or rewarded ad, and which networks are told
 * to keep one loaded. Init settles configuration and order, then IniSDKs puts the adapter for each
 * known name at the same index of _adsOrder and subscribes to its events. Show calls walk that
 * list from the front and stop at the first adapter that accepts. Load results return through the
 * handlers to ResultAdsRequest, which counts failures per network and kind and has SetNeedAd
 * switch lower places on or off. Most outward events pass through EventInMainThread;
 * OnBeforeShowInterst is raised directly.
 */
#include "ads/ads_controller.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "ads/banner_controller.h"
#include "ads/engine_ads.h"
#include "ads/google_ads.h"
#include "ads/our_ads.h"
#include "core/first_run_data.h"
#include "core/main_thread_events.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"

namespace Kobbly::Ads {

// These names form the second half of the failure counter's key in ResultAdsRequest, so two kinds
// must not share one. A value outside the enum gives an empty text.
std::string_view ToString(AdsController::AdType t) {
    switch (t) {
        case AdsController::AdType::Banner: return "Banner";
        case AdsController::AdType::Interst: return "Interst";
        case AdsController::AdType::Reward: return "Reward";
    }
    return "";
}

// --- the configuration -----------------------------------------------------------------------

void ConfigAds::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_interestitialAndroidId", _interestitialAndroidId);
    engine::Field(v, "_rewardAndroidId", _rewardAndroidId);
    engine::Field(v, "_bannerAndroidId", _bannerAndroidId);
    engine::Field(v, "_interestitialIOSId", _interestitialIOSId);
    engine::Field(v, "_rewardIOSId", _rewardIOSId);
    engine::Field(v, "_bannerIOSId", _bannerIOSId);
    engine::Field(v, "_delayBetweenInterestitial", _delayBetweenInterestitial);
    engine::Field(v, "delayAdsFirst", delayAdsFirst);
    engine::Field(v, "delayOneDay", delayOneDay);
    engine::Field(v, "interstitialPrefab", interstitialPrefab);
    engine::Field(v, "_appodealId", _appodealId);
    engine::Field(v, "_engineBannerName", _engineBannerName);
    engine::Field(v, "_engineInterstName", _engineInterstName);
    engine::Field(v, "_engineRewardName", _engineRewardName);
    engine::Field(v, "_engineGameIDAndroid", _engineGameIDAndroid);
    engine::Field(v, "_engineGameIdIOS", _engineGameIdIOS);
    engine::Field(v, "_gdprWnd", _gdprWnd);
    engine::Field(v, "_defaultOrderAds", _defaultOrderAds);
}

// Only ids are touched: the delays, the prefab and the default order keep what they had.
void ConfigAds::Fill(const std::string& interst, const std::string& reward, const std::string& banner,
                     const std::string&, const std::string& appodeal) {
    _interestitialAndroidId = _interestitialIOSId = interst;
    _rewardAndroidId = _rewardIOSId = reward;
    _bannerAndroidId = _bannerIOSId = banner;
    _appodealId = appodeal;
}

// --- the saved order -------------------------------------------------------------------------

std::string OrderAds::ToJson(const std::vector<std::string>& list) {
    nlohmann::ordered_json j;
    j["list"] = list;
    return j.dump();
}

void OrderAds::Save(const std::vector<std::string>& list) { engine::Preferences::SetString(kKey, ToJson(list)); }

// All or nothing: one bad element rejects the whole list, so a partly read order never replaces
// the configured one. An empty saved array is valid and comes back as an empty list, not as
// nullopt, and Init then starts without a network.
std::optional<std::vector<std::string>> OrderAds::Load() {
    if (!engine::Preferences::HasKey(kKey)) return std::nullopt;
    const std::string text = engine::Preferences::GetString(kKey, "");
    // With exceptions turned off, broken text yields a discarded value, which the next check
    // catches together with a wrong shape.
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("list") || !j["list"].is_array()) {
        engine::Log::Error("ADS! The saved ad network order is not readable; the configured order is used");
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (const auto& e : j["list"]) {
        if (!e.is_string()) {
            engine::Log::Error("ADS! The saved ad network order holds a name that is not a text; the configured order is used");
            return std::nullopt;
        }
        out.push_back(e.get<std::string>());
    }
    return out;
}

// --- predicates ------------------------------------------------------------------------------

namespace {
// Stops at the first predicate that says no. An empty list holds, and so does an unset predicate,
// so with nothing registered showing is allowed.
bool AllHold(const std::vector<AdsController::Predicate>& list) {
    // A copy: a predicate may change the list while it is asked.
    std::vector<AdsController::Predicate> copy = list;
    for (auto& p : copy)
        if (p && !p()) return false;
    return true;
}
// Takes out one equal entry only: a predicate added twice must be removed twice. It returns
// straight after the erase because the iterator is no longer valid then.
void RemoveFirst(std::vector<AdsController::Predicate>& list, const AdsController::Predicate& p) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == p) {
            list.erase(it);
            return;
        }
}
}  // namespace

// This list guards banners and interstitials alike, while the banner list is an extra condition
// for banners. Rewarded ads ask neither.
void AdsController::AddCheckShowAds(Predicate predicate) { CheckCanShowAds.push_back(std::move(predicate)); }
void AdsController::DelCheckShowAds(const Predicate& predicate) { RemoveFirst(CheckCanShowAds, predicate); }
void AdsController::AddCheckShowBanner(Predicate predicate) { CheckCanShowBanner.push_back(std::move(predicate)); }
void AdsController::RemoveCheckShowBanner(const Predicate& predicate) { RemoveFirst(CheckCanShowBanner, predicate); }
bool AdsController::InvokeCheckCanShowAds() { return AllHold(CheckCanShowAds); }
bool AdsController::InvokeCheckCanShowBanner() { return AllHold(CheckCanShowBanner); }

// --- start-up --------------------------------------------------------------------------------

void AdsController::Init() {
    // Asked before the first-run date is read: reading it creates the record.
    if (FirstRunData::IsFirstSession()) engine::Preferences::SetInt(_moreAdsmark, 1);
    _firstRunData = FirstRunData::RunData();
    // The mark is a saved preference, so a user who got it in the first session still counts as
    // one in later sessions.
    _moreAdsUser = engine::Preferences::HasKey(_moreAdsmark);
    _config = engine::ResourceStore::TryLoad<ConfigAds>(PathResourcesConfigAds);
    if (!_config) {
        engine::Log::Error("ADS! The ads configuration \"Ads\" is missing; the house ads alone are used");
        _config = std::make_shared<ConfigAds>();
        _config->_defaultOrderAds = {Ads::Our};
    }
    // A saved order wins over the configured one. Both are held as names, so IniSDKs has a single
    // form to read.
    if (auto saved = OrderAds::Load()) {
        _orderAds = *saved;
    } else {
        _orderAds.clear();
        for (Ads a : _config->_defaultOrderAds) _orderAds.emplace_back(ToString(a));
    }
    _adsOrder.clear();
    // One empty place per name, so an index means the same network in _orderAds and _adsOrder.
    _adsOrder.resize(_orderAds.size());
    // Counting from start-up makes the first interstitial of a run wait a full spacing too.
    _timeLastShowInterstitial = engine::Time::RealtimeSinceStartup();
    IniSDKs();
}

// Builds and starts the adapters once; later calls return at once. Called without Init it still
// works, using the built-in order and an empty configuration.
void AdsController::IniSDKs() {
    if (_isIniSdk) return;
    _isIniSdk = true;
    if (!_config) _config = std::make_shared<ConfigAds>();
    if (_adsOrder.size() != _orderAds.size()) _adsOrder.resize(_orderAds.size());
    // Counts the AdMob and EngineAds adapters met so far, starting at -1 so that the first of them
    // brings it to 0.
    int counter = -1;
    for (size_t i = 0; i < _orderAds.size(); ++i) {
        const std::optional<Ads> name = AdsFromName(_orderAds[i]);
        std::unique_ptr<IAdsWrapper> adapter;
        if (!name) {
            engine::Log::Error("ADS! '", _orderAds[i], "' in the network order is not a network; its place stays empty");
            // The null place is why every walk over _adsOrder tests the pointer before using it.
            continue;
        }
        switch (*name) {
            case Ads::AdMob:
                adapter = std::make_unique<GoogleAds>(_config->_bannerAndroidId, _config->_interestitialAndroidId,
                                                      _config->_rewardAndroidId);
                ++counter;
                break;
            case Ads::Appodeal: adapter = std::make_unique<AppodealAds>(_config->_appodealId, true); break;
            case Ads::EngineAds:
                adapter = std::make_unique<EngineAds>(_config->_engineGameIDAndroid, _config->_engineBannerName,
                                                      _config->_engineInterstName, _config->_engineRewardName);
                ++counter;
                break;
            case Ads::Appgallery: adapter = std::make_unique<HMSAds>(); break;
            case Ads::Our: adapter = std::make_unique<OurAds>(_config->interstitialPrefab); break;
        }
        IAdsWrapper* a = adapter.get();
        // Stored before Ini is called, so an event raised during start-up already finds its
        // adapter through IndexOf. The raw pointer stays good because the move only hands over
        // ownership.
        _adsOrder[i] = std::move(adapter);
        // True from the first AdMob or EngineAds entry until the second. With AdMob, Appodeal, Our
        // all three start switched on; with Our, AdMob, EngineAds only AdMob does, as the counter
        // reads -1, 0 and 1. The others wait for SetNeedAd.
        if (counter == 0) {
            a->NeedInterst(true);
            a->NeedReward(true);
            a->SetNeedBanner(BannerPos::top, true);
        }
        // Rewarded ads share the interstitial handlers for show, close and failure, so listeners
        // of the interstitial events hear about both kinds.
        a->OnInterstShow += &AdsController::OnInterstShown;
        a->OnInterstClose += &AdsController::OnInterstClosed;
        a->OnRewardShow += &AdsController::OnInterstShown;
        a->OnRewardClose += &AdsController::OnInterstClosed;
        a->OnRewarded += &AdsController::OnRewarded;
        a->OnRewardClose += &AdsController::OnNothing;
        a->OnRewardedLoaded += &AdsController::OnRewardLoadedHandler;
        a->OnFailLoadedRewarded += &AdsController::OnRewardFailLoaded;
        a->BeforeShowInterst += &AdsController::OnBeforeShow;
        a->BeforeShowReward += &AdsController::OnBeforeShow;
        a->OnInterstFailShow += &AdsController::OnShowFail;
        a->OnFailShowReward += &AdsController::OnShowFail;
        a->OnLoadedInterst += &AdsController::OnInterstLoaded;
        a->OnInterstFailLoaded += &AdsController::OnInterstFailLoaded;
        a->OnLoadedBanner += &AdsController::OnBannerLoaded;
        a->OnFailLoadedBanner += &AdsController::OnBannerFailLoaded;
        // An unset choice counts as false, so the adapters are started with true.
        if (!_NPA.has_value()) _NPA = false;
        a->Ini(!*_NPA);
    }
}

// --- banners ---------------------------------------------------------------------------------

void AdsController::ShowBanner(BannerPos pos) {
    if (!_isIniSdk || !InvokeCheckCanShowAds() || !InvokeCheckCanShowBanner()) return;
    for (auto& a : _adsOrder)
        if (a && a->ShowBanner(pos)) return;
}

// The position comes from the scene's banner area; in a scene without one nothing is shown.
void AdsController::ShowBanner() {
    if (!_isIniSdk || !BannerController::instance) return;
    ShowBanner(BannerController::instance->Pos());
}

void AdsController::HideBanner() {
    if (!_isIniSdk) return;
    for (auto& a : _adsOrder)
        if (a) a->HideBanner();
}

bool AdsController::IsBannerShow() {
    for (auto& a : _adsOrder)
        if (a && a->IsBannerShow()) return true;
    return false;
}

// --- interstitials ---------------------------------------------------------------------------

int AdsController::chengeDelayTime() {
    if (!_config) return -1;
    const double age = std::chrono::duration<double>(engine::Time::UtcNow() - _firstRunData).count();
    if (age < static_cast<double>(static_cast<int>(_config->delayAdsFirst))) return -1;
    const int spacing = static_cast<int>(_config->_delayBetweenInterestitial);
    if (age < static_cast<double>(static_cast<int>(_config->delayOneDay))) return spacing * 2;
    return spacing;
}

bool AdsController::ShowInterst() {
    if (!InvokeCheckCanShowAds()) return false;
    const int d = chengeDelayTime();
    // Covers the -1 of a new user and also a configured spacing below one second, which truncates
    // to 0: such a setting turns interstitials off.
    if (d < 1) return false;
    const float now = engine::Time::RealtimeSinceStartup();
    if (now - _timeLastShowInterstitial < static_cast<float>(d) || !_isIniSdk) return false;
    // Before any network is asked: an attempt that finds nothing still starts a new spacing.
    _timeLastShowInterstitial = now;
    // The banner makes way first; OnInterstClosed asks for it again once the ad is closed.
    HideBanner();
    for (auto& a : _adsOrder)
        if (a && a->ShowInterst()) return true;
    return false;
}

float AdsController::DelayBetweenInterestitial() { return _config ? _config->DelayBetweenInterestitial() : 60.0f; }

// chengeDelayTime reads the value afresh on each attempt, so the new spacing applies from the next
// ShowInterst, also to time already waited.
void AdsController::setDelayBetweenInterestitial(float val) {
    if (!_config) _config = std::make_shared<ConfigAds>();
    _config->DelayBetweenInterestitial(val);
}

// --- rewarded ads ----------------------------------------------------------------------------

bool AdsController::RequestReward() {
    if (!_isIniSdk || _adsOrder.empty()) return false;
    for (auto& a : _adsOrder) {
        if (!a || !a->IsIni()) continue;
        if (!a->IsWaitRewarded()) a->RequestRewarded();
        break;
    }
    return true;
}

void AdsController::ShowReward(std::function<void()> callback) {
    if (!_isIniSdk) return;
    // Stored before any adapter is asked, so a reward reported during the show call already finds
    // it. It replaces an earlier callback.
    _rewardCallback = std::move(callback);
    for (auto& a : _adsOrder)
        if (a && a->ShowReward()) return;
}

bool AdsController::IsRewardExist() {
    for (auto& a : _adsOrder)
        if (a && a->IsRewardedExist()) return true;
    return false;
}

// Running adapters keep their places; the saved list decides their order when Init reads it at the
// next start.
void AdsController::SetAdsOrder(const std::vector<std::string>& ads) {
    _orderAds = ads;
    OrderAds::Save(ads);
}

// --- the adapters' events (on the main thread) -----------------------------------------------

void AdsController::OnInterstShown(IAdsWrapper*) { EventInMainThread::Subscribe([] { OnShowInterstitial.Raise(); }); }

// The shared end of interstitials and rewarded ads. The banner is requested before listeners are
// told, and ShowBanner asks the predicates again.
void AdsController::OnInterstClosed(IAdsWrapper*) {
    ShowBanner();
    EventInMainThread::Subscribe([] { OnCloseInterstitial.Raise(); });
}

void AdsController::OnRewarded(IAdsWrapper*) {
    // Moved out and cleared before the call, so one reward runs it at most once and a callback
    // that starts another ShowReward does not have its new callback wiped. A moved-from function
    // has no defined content, hence the explicit null.
    std::function<void()> cb = std::move(_rewardCallback);
    _rewardCallback = nullptr;
    if (cb) cb();
}

void AdsController::OnNothing(IAdsWrapper*) {}

void AdsController::OnRewardLoadedHandler(IAdsWrapper* a) {
    EventInMainThread::Subscribe([] { OnRewardLoaded.Raise(); });
    ResultAdsRequest(a, AdType::Reward, true);
}

void AdsController::OnRewardFailLoaded(IAdsWrapper* a) { ResultAdsRequest(a, AdType::Reward, false); }

void AdsController::OnBeforeShow(IAdsWrapper* a) { OnBeforeShowInterst.Raise(a->Name()); }

void AdsController::OnShowFail(IAdsWrapper*) { EventInMainThread::Subscribe([] { OnShowInterstitialFail.Raise(); }); }

void AdsController::OnInterstLoaded(IAdsWrapper* a) { ResultAdsRequest(a, AdType::Interst, true); }
void AdsController::OnInterstFailLoaded(IAdsWrapper* a) { ResultAdsRequest(a, AdType::Interst, false); }

void AdsController::OnBannerLoaded(IAdsWrapper* a, BannerPos p) {
    EventInMainThread::Subscribe([a] {
        OnLoadedBanner.Raise();
        CheckRichBanner(a);
    });
    ResultAdsRequest(a, AdType::Banner, true, p);
}

void AdsController::OnBannerFailLoaded(IAdsWrapper* a, BannerPos p) { ResultAdsRequest(a, AdType::Banner, false, p); }

// Tells listeners that a better placed network now has a banner than the one on screen. If place 0
// loads while place 2 is showing the event is raised; if place 2 loads while place 0 is showing it
// is not. With no banner up, any listed adapter qualifies.
void AdsController::CheckRichBanner(IAdsWrapper* a) {
    const int L = IndexOf(a);
    int S = -1;
    for (size_t i = 0; i < _adsOrder.size(); ++i)
        if (_adsOrder[i] && _adsOrder[i]->IsBannerShow()) {
            S = static_cast<int>(i);
            break;
        }
    if (L != -1 && (S == -1 || L < S)) OnLoadedRichBanner.Raise();
}

// A null pointer would match an empty place, so ResultAdsRequest turns null away before asking.
int AdsController::IndexOf(const IAdsWrapper* adapter) {
    for (size_t i = 0; i < _adsOrder.size(); ++i)
        if (_adsOrder[i].get() == adapter) return static_cast<int>(i);
    return -1;
}

// --- mediation -------------------------------------------------------------------------------

void AdsController::ResultAdsRequest(IAdsWrapper* adapter, AdType adType, bool returnedAds, BannerPos bannerPos) {
    if (!adapter) return;
    // Keys look like "AdMob.Interst". The banner position is not part of them, so banner failures
    // at different positions share one count.
    const std::string key = std::string(ToString(adapter->Name())) + "." + std::string(ToString(adType));
    auto it = _countFailRequest.find(key);
    if (it == _countFailRequest.end()) {
        // The first failure ever only opens the counter at 1 and switches nothing on, for rewarded
        // ads too. A success without a counter needs no action, since no failure has switched a
        // lower place on.
        if (!returnedAds) _countFailRequest[key] = 1;
        return;
    }
    unsigned& count = it->second;
    const int index = IndexOf(adapter);
    if (returnedAds) {
        if (count == 0) return;
        count = 0;
        // Recovery switches off all places below, not just the next one. The zero left behind
        // makes further successes return early.
        SetNeedAd(adType, index, static_cast<int>(_adsOrder.size()), false, bannerPos);
        return;
    }
    // The count stops at 3, so a long run of failures cannot overflow it or pass through 2 again.
    if (count <= COUNT_FAIL_REQUET) ++count;
    // For interstitials and banners the next place is switched on at the second failure in a row.
    // For rewarded ads a count of 1 reaches this line only after a success has reset it, so from
    // then on a single failure is enough.
    if ((adType == AdType::Reward && count == 1) || count == 2) SetNeedAd(adType, index, 1, true, bannerPos);
}

void AdsController::SetNeedAd(AdType adtype, int overThisIndex, int count, bool val, BannerPos bannerPos) {
    if (overThisIndex < 0) return;
    // Covers up to count places below the given one, cut at the end of the list. From index 0 of
    // three, a count of 1 reaches place 1 and a count of 3 reaches places 1 and 2. An empty place
    // uses up its turn.
    for (int i = overThisIndex + 1; i <= overThisIndex + count && i < static_cast<int>(_adsOrder.size()); ++i) {
        IAdsWrapper* a = _adsOrder[static_cast<size_t>(i)].get();
        if (!a) continue;
        switch (adtype) {
            case AdType::Reward: a->NeedReward(val); break;
            case AdType::Interst: a->NeedInterst(val); break;
            case AdType::Banner: a->SetNeedBanner(bannerPos, val); break;
        }
    }
}

void AdsController::ResetForTests() {
    // The networks' threads first: nothing of theirs may run into what goes next.
    engine::Services::Install(std::unique_ptr<engine::AdNetworks>());
    _adsOrder.clear();
    GoogleAds::_loadedOnce = false;
    _isIniSdk = false;
    _orderAds = {"AdMob", "Appodeal", "Our"};
    _config.reset();
    _firstRunData = {};
    _timeLastShowInterstitial = 0;
    _moreAdsUser = false;
    _countFailRequest.clear();
    _NPA.reset();
    _rewardCallback = nullptr;
    for (auto* e : {&OnShowInterstitial, &OnShowInterstitialFail, &OnCloseInterstitial, &OnRewardLoaded,
                    &OnLoadedBanner, &OnLoadedRichBanner})
        e->Clear();
    // Cleared apart from the loop because it carries an Ads value and so has a different type from
    // the events listed there.
    OnBeforeShowInterst.Clear();
}

}  // namespace Kobbly::Ads
