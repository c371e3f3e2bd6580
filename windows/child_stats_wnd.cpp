/*
 * Fills a statistics page once, when the window starts. Count gathers the numbers from the play
 * log, the finished items and the car saves without touching a widget; Start then writes them into
 * the texts, bars and favourite picture. Later changes to the data do not reach an open page.
 * Widgets that are not set are skipped.
 */
#include "windows/child_stats_wnd.h"

#include <algorithm>
#include <chrono>

#include "cars/cars_saves.h"
#include "core/finished_items.h"
#include "core/game_controller.h"
#include "core/localize.h"
#include "core/play_log.h"
#include "engine/core/scene_object.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"

void ChildStatsWnd::Fields(engine::FieldVisitor& v) {
    CloseWindow::Fields(v);
    engine::Field(v, "_close", _close);
    engine::Field(v, "_today", _today);
    engine::Field(v, "_week", _week);
    engine::Field(v, "_all", _all);
    engine::Field(v, "_cars", _cars);
    engine::Field(v, "_time", _time);
    engine::Field(v, "_bars", _bars);
    engine::Field(v, "_days", _days);
    engine::Field(v, "_favourite", _favourite);
    engine::Field(v, "_barHeight", _barHeight);
}

std::string ChildStatsWnd::WeekdayTerm(const std::string& date) {
    static const char* const kTerms[] = {"weekdaySun", "weekdayMon", "weekdayTue", "weekdayWed",
                                         "weekdayThu", "weekdayFri", "weekdaySat"};
    // Checked before the parsing below, which relies on fixed positions: year at 0, month at 5,
    // day at 8. An invalid date gets the Sunday term.
    if (!PlayLog::ValidDate(date)) return kTerms[0];
    using namespace std::chrono;
    const int y = std::stoi(date.substr(0, 4));
    const unsigned m = static_cast<unsigned>(std::stoi(date.substr(5, 2)));
    const unsigned d = static_cast<unsigned>(std::stoi(date.substr(8, 2)));
    const weekday wd{sys_days{year_month_day{year{y}, month{m}, day{d}}}};
    // c_encoding counts from Sunday as 0 to Saturday as 6, so the order of kTerms must stay as it
    // is; a Monday gives 1, "weekdayMon".
    return kTerms[wd.c_encoding()];
}

ChildStatsWnd::Summary ChildStatsWnd::Count(const std::string& today) {
    Summary s;
    // Both windows include today, so 6 days back makes 7 days and 29 back makes 30.
    const std::string weekStart = PlayLog::DaysBefore(today, 6);
    const std::string monthStart = PlayLog::DaysBefore(today, 29);
    std::vector<std::pair<std::string, int>> packs;
    for (const PlayLog::Day& d : PlayLog::Days()) {
        if (d.date == today) {
            s.today = d.finished;
            s.secondsToday = d.seconds;
        }
        // Dates compare as plain strings, which follows the calendar because year, month and day
        // stand in that order at fixed width. The upper bound leaves out entries dated after
        // today.
        if (d.date >= weekStart && d.date <= today) s.week += d.finished;
        if (d.date >= monthStart && d.date <= today)
            for (const auto& [p, n] : d.packs) {
                auto it = std::find_if(packs.begin(), packs.end(), [&](const auto& e) { return e.first == p; });
                if (it == packs.end()) packs.emplace_back(p, n);
                else it->second += n;
            }
    }
    // Walks the calendar, not the log, so there are always 7 entries, oldest first, and a day
    // without a log entry counts as 0 seconds. Both vectors grow together, keeping each bar in
    // step with its weekday.
    for (int i = 6; i >= 0; --i) {
        const std::string date = PlayLog::DaysBefore(today, i);
        const PlayLog::Day* d = PlayLog::Find(date);
        s.weekSeconds.push_back(d ? d->seconds : 0);
        s.weekDays.push_back(WeekdayTerm(date));
    }
    // This total comes from the finished items, so it does not depend on which days the log holds.
    for (const auto& [pack, items] : FinishedItems::All()) {
        (void)pack;
        s.all += static_cast<int>(items.size());
    }
    s.cars = static_cast<int>(GameController::PlayerData().CarSaves()._carsInfo.size());
    // Ties go to the pack that comes first in the catalogue; a pack the catalogue lost is not shown.
    int best = 0;
    // The outer loop follows the catalogue and the comparison is strict, so with counts 4, 7, 7
    // the second pack wins and the third cannot replace it. Starting best at 0 leaves favourite
    // empty when no pack has a positive count.
    for (const auto& pack : GameController::Data().PackDatas())
        for (const auto& [p, n] : packs)
            if (p == pack.nameID && n > best) {
                best = n;
                s.favourite = p;
            }
    return s;
}

void ChildStatsWnd::Start() {
    if (engine::Button* b = _close.Get()) b->onClick += engine::Handler<&ChildStatsWnd::ClickClose>(this);
    PlayLog::Flush();  // the time played until now counts
    const Summary s = Count(PlayLog::Today());
    auto set = [](engine::Ref<engine::Text>& t, const std::string& value) {
        if (engine::Text* text = t.Get()) text->text = value;
    };
    set(_today, std::to_string(s.today));
    set(_week, std::to_string(s.week));
    set(_all, std::to_string(s.all));
    set(_cars, std::to_string(s.cars));
    set(_time, StringExt::Format(LocalizeExtensions::Localize("statsMinutes"), {std::to_string(s.secondsToday / 60)}));
    // The busiest day sets the scale, but never less than 60 seconds: this avoids dividing by zero
    // in an idle week and keeps a few seconds of play from filling the chart. max_element may be
    // dereferenced because Count always delivers 7 values.
    const int most = std::max(60, *std::max_element(s.weekSeconds.begin(), s.weekSeconds.end()));
    for (size_t i = 0; i < _bars.size() && i < s.weekSeconds.size(); ++i)
        if (engine::Image* bar = _bars[i].Get())
            if (engine::RectTransform* r = bar->GetSceneObject().GetRectTransform()) {
                // With _barHeight 260 and a busiest day of 1800 seconds, 900 seconds gives a
                // height of 130. The minimum of 6 below keeps a bar visible even for a day without
                // play.
                const float h = _barHeight * static_cast<float>(s.weekSeconds[i]) / static_cast<float>(most);
                r->SetSizeDelta({r->SizeDelta().x, std::max(6.0f, h)});
            }
    for (size_t i = 0; i < _days.size() && i < s.weekDays.size(); ++i) set(_days[i], LocalizeExtensions::Localize(s.weekDays[i]));
    if (engine::Image* fav = _favourite.Get()) {
        auto icons = GameController::Data().LoadPackIco(_icons);
        fav->sprite = nullptr;
        // The pack's card picture, found as the pack menu finds it: by its name's beginning.
        if (!s.favourite.empty())
            for (auto& icon : icons)
                if (icon && icon->Name().rfind(s.favourite, 0) == 0) {
                    fav->sprite = icon;
                    break;
                }
        // An image without a sprite would still be drawn as a plain box, so it is made transparent
        // when no picture matched.
        fav->color.a = fav->sprite ? 1.0f : 0.0f;
    }
    WindowController::Registrate(this, typeWindow::neverMind);
}

void ChildStatsWnd::OnDestroy() {
    if (engine::Button* b = _close.Get()) b->onClick -= engine::Handler<&ChildStatsWnd::ClickClose>(this);
    // Gives up this window's hold on the atlas, which Start passed to LoadPackIco.
    _icons.reset();
    CloseWindow::OnDestroy();
}

void ChildStatsWnd::ClickClose() { engine::Destroy(&GetSceneObject()); }
