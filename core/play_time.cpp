#include "core/play_time.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

#include "ads/interstitial_banner_controller.h"
#include "core/scene_switcher.h"
#include "core/stored_key.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/data/template.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"
#include "engine/render/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "windows/window_controller.h"

namespace {

// The evening light at its warmest: a low sun's orange over everything, the scene still clear.
constexpr engine::Color kEveningLight{1.0f, 0.52f, 0.18f, 0.30f};
// The light changes in steps this small, so the screen is not drawn anew every frame for it.
constexpr float kLightSteps = 96;
// Above every scene and its windows, below the goodbye and the consent window.
constexpr int kLightOrder = 500;

struct State {
    bool ini = false;
    int limitMinutes = 0;
    std::optional<int> testLimitSeconds;
    PlayTime::Today today;
    double played = 0;  // today's seconds, with the part not yet whole
    double lastClock = 0;
    bool lastShown = false;
    bool counting = false;  // a previous frame was counted from
    double lastSave = 0;
    double lastDayCheck = -1;
    PlayTime::Today saved;
    engine::Ref<CloseWindow> goodbye;
    bool reportedNoGoodbye = false;
};

State& S() {
    static State s;
    return s;
}

bool AllDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number as the game writes it: digits, no sign, no leading zero.
std::optional<int> Number(std::string_view s, int max) {
    if (!AllDigits(s) || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    if (v > max) return std::nullopt;
    return v;
}

bool ValidDate(std::string_view d) {
    if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
    auto field = [&](size_t at, size_t n) -> std::optional<int> {
        std::string_view f = d.substr(at, n);
        if (!AllDigits(f)) return std::nullopt;
        int v = 0;
        std::from_chars(f.data(), f.data() + f.size(), v);
        return v;
    };
    auto y = field(0, 4), m = field(5, 2), day = field(8, 2);
    if (!y || !m || !day || *y < 1970 || *m < 1 || *m > 12 || *day < 1 || *day > 31) return false;
    std::chrono::year_month_day ymd{std::chrono::year{*y}, std::chrono::month{static_cast<unsigned>(*m)},
                                    std::chrono::day{static_cast<unsigned>(*day)}};
    return ymd.ok();
}

int ReadLimit() {
    const int v = StoredKey::ReadInt(PlayTime::limitKey, 0, 0, 60);
    if (PlayTime::IsLimitChoice(v)) return v;
    StoredKey::Damaged(PlayTime::limitKey, std::to_string(v), "it is none of 0, 15, 30, 45 and 60 minutes");
    return 0;
}

// Nothing when the key is missing or damaged.
std::optional<PlayTime::Today> ReadToday() {
    PlayTime::Today today = StoredKey::ReadText(PlayTime::todayKey, PlayTime::Today{},
                                                [](std::string_view text) { return PlayTime::ParseToday(text); });
    if (today.date.empty()) return std::nullopt;
    return today;
}

int TotalSeconds() { return PlayTime::LimitSeconds() + S().today.granted; }

engine::Image* MakeLight() {
    engine::SceneObject* obj = engine::SceneObject::Create("EveningLight", nullptr, engine::SceneObject::Kind::Rect);
    engine::KeepAcrossLoads(obj);
    auto* canvas = obj->AddComponent<engine::Canvas>();
    canvas->renderMode = engine::Canvas::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = kLightOrder;
    engine::SceneObject* fill = engine::SceneObject::Create("Light", &obj->GetTransform(), engine::SceneObject::Kind::Rect);
    if (engine::RectTransform* r = fill->GetRectTransform()) {
        r->SetAnchorMin({0, 0});
        r->SetAnchorMax({1, 1});
        r->SetSizeDelta({0, 0});
    }
    auto* image = fill->AddComponent<engine::Image>();
    image->raycastTarget = false;
    image->color = kEveningLight;
    obj->SetActive(false);
    return image;
}

}  // namespace

// --- the stored entry ----------------------------------------------------------------------------

std::optional<PlayTime::Today> PlayTime::ParseToday(std::string_view text) {
    const size_t a = text.find(' ');
    if (a == std::string_view::npos) return std::nullopt;
    const size_t b = text.find(' ', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    std::string_view date = text.substr(0, a), played = text.substr(a + 1, b - a - 1), granted = text.substr(b + 1);
    if (!ValidDate(date)) return std::nullopt;
    auto p = Number(played, MAX_DAY_SECONDS), g = Number(granted, MAX_DAY_SECONDS);
    if (!p || !g) return std::nullopt;
    return Today{std::string(date), *p, *g};
}

std::string PlayTime::FormatToday(const Today& today) {
    return today.date + " " + std::to_string(today.played) + " " + std::to_string(today.granted);
}

std::string PlayTime::LocalDate(engine::UtcTime time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

bool PlayTime::IsLimitChoice(int minutes) {
    return minutes == 0 || minutes == 15 || minutes == 30 || minutes == 45 || minutes == 60;
}

// --- state ---------------------------------------------------------------------------------------

void PlayTime::Ini() {
    State& s = S();
    if (s.ini) return;
    s.ini = true;
    s.limitMinutes = ReadLimit();
    const std::string today = LocalDate(engine::Time::UtcNow());
    std::optional<Today> stored = ReadToday();
    // A later date than today: the clock was moved back, and that day's count goes on.
    if (stored && stored->date >= today) s.today = *stored;
    else s.today = Today{today, 0, 0};
    s.played = s.today.played;
    s.saved = stored.value_or(Today{});
    s.lastClock = engine::Time::GetClock().RealSeconds();
    s.lastSave = s.lastClock;
    s.counting = false;

    engine::SceneObject* obj = engine::SceneObject::Create("PlayTime");
    engine::KeepAcrossLoads(obj);
    auto* self = obj->AddComponent<PlayTime>();
    self->_light = MakeLight();
    if (LimitSeconds() > 0)
        engine::Log::Info("Play time today ", s.today.played, " s of ", TotalSeconds(), " s");
}

int PlayTime::LimitMinutes() { return S().limitMinutes; }

bool PlayTime::SetLimitMinutes(int minutes) {
    if (!IsLimitChoice(minutes)) return false;
    S().limitMinutes = minutes;
    engine::Preferences::SetInt(limitKey, minutes);
    return true;
}

void PlayTime::SetTestLimitSeconds(std::optional<int> seconds) {
    S().testLimitSeconds = seconds && *seconds > 0 ? seconds : std::nullopt;
}

int PlayTime::LimitSeconds() {
    if (S().testLimitSeconds) return *S().testLimitSeconds;
    return S().limitMinutes * 60;
}

const PlayTime::Today& PlayTime::Current() {
    S().today.played = static_cast<int>(std::floor(S().played));
    return S().today;
}

double PlayTime::PlayedSeconds() { return S().played; }

bool PlayTime::IsUp() { return LimitSeconds() > 0 && S().played >= TotalSeconds(); }

float PlayTime::Evening() {
    if (LimitSeconds() <= 0) return 0;
    const double left = TotalSeconds() - S().played;
    if (left >= WARNING_SECONDS) return 0;
    return static_cast<float>(std::clamp(1.0 - left / WARNING_SECONDS, 0.0, 1.0));
}

CloseWindow* PlayTime::Goodbye() { return S().goodbye.Get(); }

void PlayTime::Grant() {
    State& s = S();
    s.today.granted = std::min(MAX_DAY_SECONDS, s.today.granted + GRANT_SECONDS);
    engine::Log::Info("Play time: a grown-up granted ", GRANT_SECONDS, " s more");
    Save();
}

void PlayTime::EndGame() {
    Save();
    engine::Log::Info("Play time: a grown-up ended the game");
    engine::Engine::RequestQuit();
}

void PlayTime::Save() {
    State& s = S();
    if (!s.ini) return;
    const Today& now = Current();
    s.lastSave = engine::Time::GetClock().RealSeconds();
    if (now == s.saved) return;
    engine::Preferences::SetString(todayKey, FormatToday(now));
    s.saved = now;
}

void PlayTime::ResetForTesting() { S() = State{}; }

// --- every frame ---------------------------------------------------------------------------------

void PlayTime::Update() {
    Count();
    RollDay();
    if (engine::Time::GetClock().RealSeconds() - S().lastSave >= SAVE_EVERY_SECONDS) Save();
    ShowEvening();
    OpenGoodbyeWhenItMay();
}

void PlayTime::Count() {
    State& s = S();
    const double now = engine::Time::GetClock().RealSeconds();
    const bool shown = engine::Screen::Shown();
    // Only time between two frames seen on screen counts: a minimised stretch, however long,
    // ends with a frame that is not counted from. The goodbye is no play either.
    if (shown && s.counting && !s.goodbye) {
        const double dt = std::clamp(now - s.lastClock, 0.0, MAX_FRAME_SECONDS);
        s.played = std::min<double>(MAX_DAY_SECONDS, s.played + dt);
    }
    s.counting = shown;
    s.lastClock = now;
}

void PlayTime::RollDay() {
    State& s = S();
    const double now = engine::Time::GetClock().RealSeconds();
    if (s.lastDayCheck >= 0 && now - s.lastDayCheck < 1) return;
    s.lastDayCheck = now;
    const std::string today = LocalDate(engine::Time::UtcNow());
    // Only forwards: a clock moved back keeps counting on the entry it had.
    if (today <= s.today.date) return;
    engine::Log::Info("Play time: a new day, ", today);
    s.today = Today{today, 0, 0};
    s.played = 0;
    Save();
}

void PlayTime::ShowEvening() {
    engine::Image* light = _light.Get();
    if (!light) return;
    const float evening = std::round(Evening() * kLightSteps) / kLightSteps;
    engine::SceneObject& root = light->GetTransform().Parent()->GetSceneObject();
    if (root.ActiveSelf() != (evening > 0)) {
        root.SetActive(evening > 0);
        // Laid over the screen as it is now, whatever shape it took while the light was off.
        if (auto* canvas = root.GetComponent<engine::Canvas>(); canvas && evening > 0) canvas->UpdateLayout();
    }
    engine::Color c = kEveningLight;
    c.a *= evening;
    if (light->color.a != c.a) light->color = c;
}

bool PlayTime::MayOpenGoodbye() {
    if (!WindowController::CanOpenWindow() || engine::Scenes::LoadPending()) return false;
    // A full-screen ad is closed first: it has the sound off and the game's time stopped until
    // then, and the goodbye must not hide its close button.
    if (engine::SceneObject::FindObjectOfType<InterstitialBannerController>() ||
        engine::Services::AdNetworks().CurrentView().fullScreen)
        return false;
    const std::string& scene = engine::Scenes::ActiveName();
    // The picture under way may be finished: the goodbye comes over the scene that follows
    // its balloons, unless the child takes too long.
    if (scene == SceneNames::GameScene) return S().played >= TotalSeconds() + WAIT_IN_GAME_SECONDS;
    // A prize is unwrapped to the end: the goodbye comes over the garage.
    if (scene == SceneNames::PrizeScene) return false;
    return true;
}

void PlayTime::OpenGoodbyeWhenItMay() {
    State& s = S();
    if (s.goodbye || !IsUp() || !MayOpenGoodbye()) return;
    auto tpl = engine::ResourceStore::Load<engine::Template>(goodbyePath);
    engine::SceneObject* obj = tpl ? engine::Instantiate(*tpl) : nullptr;
    CloseWindow* wnd = obj ? obj->GetComponent<CloseWindow>() : nullptr;
    if (!wnd) {
        if (obj) engine::Destroy(obj);
        if (!s.reportedNoGoodbye) engine::Log::Error("The play time is up but there is no goodbye at '", goodbyePath, "'");
        s.reportedNoGoodbye = true;
        return;
    }
    // It stands over whatever scene comes under it until a grown-up lets the child go on.
    engine::KeepAcrossLoads(obj);
    s.goodbye = wnd;
    Save();
    engine::Log::Info("Play time is up: ", s.today.played, " s of ", TotalSeconds(), " s; the goodbye opens over ",
                      engine::Scenes::ActiveName());
}

void PlayTime::OnDestroy() { Save(); }
