#pragma once
// The gentle play-time limit a parent may set: off, or 15, 30, 45 or 60 minutes a day. Play
// time is counted on the engine's clock while the window is shown and not minimised, and kept
// with its day (the local date of that clock) under "playTimeToday". Five minutes before the
// time is up the light of every scene warms (the evening coming); when it is up the goodbye
// window opens as soon as it can without cutting a picture, a prize or a grown-up's window
// short. Only a grown-up, through the parental gate, grants more time or ends the game.

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/time.h"

class CloseWindow;
namespace engine {
class Image;
}

class PlayTime : public engine::Component {
public:
    static constexpr const char* limitKey = "playTimeLimit";
    static constexpr const char* todayKey = "playTimeToday";
    static constexpr const char* goodbyePath = "Prefabs/UI/GoodbyeWnd";
    // What a grown-up's "15 more minutes" adds.
    static constexpr int GRANT_SECONDS = 900;
    // The warning: the last five minutes.
    static constexpr int WARNING_SECONDS = 300;
    // In the puzzle the goodbye waits for the picture under way, but no longer than this.
    static constexpr int WAIT_IN_GAME_SECONDS = 180;
    // The counter is stored this often (and at exit): a kill loses at most this much.
    static constexpr double SAVE_EVERY_SECONDS = 15;
    // The most one frame adds: a stall (a debugger, a frozen desktop) is not play.
    static constexpr double MAX_FRAME_SECONDS = 5;
    // More in a day than a day has is damage.
    static constexpr int MAX_DAY_SECONDS = 86400;

    // One day's entry: "YYYY-MM-DD <played seconds> <granted seconds>".
    struct Today {
        std::string date;
        int played = 0;
        int granted = 0;
        bool operator==(const Today&) const = default;
    };
    // Nothing when the text is not an entry the game writes (a junk date, a number out of
    // range, anything more or less).
    static std::optional<Today> ParseToday(std::string_view text);
    static std::string FormatToday(const Today& today);
    // The local date of a clock time, "YYYY-MM-DD".
    static std::string LocalDate(engine::UtcTime time);
    // The limits a parent can choose, in minutes (0: off).
    static bool IsLimitChoice(int minutes);

    // Start-up hook: reads both keys and puts the counter on an object that outlives the
    // scenes. A second call does nothing.
    static void Ini();
    // The limit in minutes as stored (0: off).
    static int LimitMinutes();
    // The parents' corner: stores the choice and applies it at once. Other values are refused.
    static bool SetLimitMinutes(int minutes);
    // Tests only (--play-time-limit-seconds): this run's limit in seconds, not stored; 0 or
    // nothing returns to the stored choice.
    static void SetTestLimitSeconds(std::optional<int> seconds);
    // The limit in seconds this run goes by (0: off).
    static int LimitSeconds();
    static const Today& Current();
    // The seconds played today, with the part of a second not yet stored.
    static double PlayedSeconds();
    // True when a limit is set and today's played time has reached it and the granted time.
    static bool IsUp();
    // 0 until the last five minutes, then rising to 1 when the time is up.
    static float Evening();
    // The goodbye window while it stands.
    static CloseWindow* Goodbye();

    // The grown-up's choices at the goodbye.
    static void Grant();
    static void EndGame();
    // Stores today's entry now.
    static void Save();

    const char* TypeName() const override { return "PlayTime"; }
    void Update() override;
    void OnDestroy() override;

    // Tests: back to the state before Ini.
    static void ResetForTesting();

private:
    void Count();
    void RollDay();
    void OpenGoodbyeWhenItMay();
    void ShowEvening();
    // Whether the goodbye may open now, in this scene.
    static bool MayOpenGoodbye();

    engine::Ref<engine::Image> _light;
};
