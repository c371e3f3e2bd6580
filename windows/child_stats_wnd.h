#pragma once
// "What my child did", a page of the parents' corner made from local data only (the play log,
// the finished marks, the garage): pictures finished today, in the last 7 days and in all;
// cars in the garage; play time today with a bar chart of the last 7 days; the favourite pack
// (most finishes in 30 days, ties in catalogue order).

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "windows/window_controller.h"

class ChildStatsWnd : public CloseWindow {
public:
    engine::Ref<engine::Button> _close;
    engine::Ref<engine::Text> _today;
    engine::Ref<engine::Text> _week;
    engine::Ref<engine::Text> _all;
    engine::Ref<engine::Text> _cars;
    engine::Ref<engine::Text> _time;
    // Oldest day first, today last.
    std::vector<engine::Ref<engine::Image>> _bars;
    std::vector<engine::Ref<engine::Text>> _days;
    engine::Ref<engine::Image> _favourite;
    float _barHeight = 260;

    const char* TypeName() const override { return "ChildStatsWnd"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void OnDestroy() override;
    void ClickClose();
    engine::Button* CloseButton() const override { return _close.Get(); }

    struct Summary {
        int today = 0, week = 0, all = 0, cars = 0, secondsToday = 0;
        std::vector<int> weekSeconds;    // 7 days, oldest first
        std::vector<std::string> weekDays;  // their weekday terms
        std::string favourite;           // pack key, "" when nothing was finished in 30 days
    };
    // Counted for today's date.
    static Summary Count(const std::string& today);
    // The translated term of a date's weekday ("weekdayMon" ...).
    static std::string WeekdayTerm(const std::string& date);

private:
    std::shared_ptr<engine::SpriteAtlas> _icons;
};
