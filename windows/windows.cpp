/*
 * Ties the window and control classes to the text names under which the engine's component
 * registry knows them, in one function that has to run before those names are looked up.
 */
#include "windows/windows.h"

#include "engine/data/component_registry.h"
#include "windows/calcualte_wnd.h"
#include "windows/play_time_row.h"
#include "windows/switch_scan_row.h"
#include "windows/language_row.h"
#include "windows/child_stats_wnd.h"
#include "windows/fresh_start_wnd.h"
#include "windows/parents_corner_wnd.h"
#include "windows/settings_wnd.h"
#include "windows/swap_btn.h"
#include "windows/switch_button.h"
#include "windows/text_animation.h"
#include "windows/text_link.h"

void RegisterWindowsComponents() {
    using engine::ComponentRegistry;
    // The template argument picks the class and the string is its key, so renaming a class does
    // not change the key.
    ComponentRegistry::Register<SettingsWnd>("SettingsWnd");
    ComponentRegistry::Register<SounBtn>("SounBtn");
    ComponentRegistry::Register<AccelerationBtn>("AccelerationBtn");
    ComponentRegistry::Register<KeepPrizeProgressBtn>("KeepPrizeProgressBtn");
    ComponentRegistry::Register<ParentsCornerWnd>("ParentsCornerWnd");
    ComponentRegistry::Register<OpenWindowBtn>("OpenWindowBtn");
    ComponentRegistry::Register<LanguageBadge>("LanguageBadge");
    ComponentRegistry::Register<FreshStartWnd>("FreshStartWnd");
    ComponentRegistry::Register<HoldButton>("HoldButton");
    ComponentRegistry::Register<ChildStatsWnd>("ChildStatsWnd");
    ComponentRegistry::Register<SwitchButton>("SwitchButton");
    // In-text links need this entry and the next: TextLink reaches its ClickableText through a
    // reference and gets the taps from it.
    ComponentRegistry::Register<TextLink>("TextLink");
    ComponentRegistry::Register<ClickableText>("ClickableText");
    ComponentRegistry::Register<TextAnimation>("TextAnimation");
    ComponentRegistry::Register<TextEffect>("TextEffect");
    ComponentRegistry::Register<PlayTimeBadge>("PlayTimeBadge");
    // The same spelling as SwitchScanBadge::TypeName() returns; change the two together.
    ComponentRegistry::Register<SwitchScanBadge>("SwitchScanBadge");
    // The key leaves out the Calculator namespace, so it must stay distinct from unqualified
    // names.
    ComponentRegistry::Register<Calculator::CalcualteWnd>("CalcualteWnd");
    ComponentRegistry::Register<Calculator::CalculateBtn>("CalculateBtn");
}
