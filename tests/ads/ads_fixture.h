#pragma once
// The ads layer over the shipped resources, its networks answering from a scripted simulator
// on their own thread. Frames are stepped by hand on the test clock; waits for a network's
// answer are bounded in wall time.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "ads/ads_controller.h"
#include "ads/google_ads.h"
#include "ads/interstitial_banner_controller.h"
#include "core/first_run_data.h"
#include "core/main_thread_events.h"
#include "engine/backend/backend.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/data/component_registry.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"
#include "engine/platform/ad_network.h"
#include "engine/platform/services.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"
#include "startup/order_action_controller.h"

namespace adstest {

using namespace Kobbly::Ads;
using Kobbly::OrderAction::NameOrder;
using Kobbly::OrderAction::OrderActionController;

class Ads : public ::testing::Test {
protected:
    Ads() : runner(engine::TestRunner::Options{.preferences = true, .resourcesRoot = CONSTRUCTOR_RESOURCES_DIR}) {
        engine::InstallRenderModule();
        engine::NullBackend::Install(1280, 720);
        engine::ComponentRegistry::Register<InterstitialBannerController>("InterstitialBannerController");
        engine::ResourceStore::RegisterJsonAsset<ConfigAds>("ConfigAds");
        engine::Scenes::Register("AdsTest", [] {});
        AdsController::ResetForTests();
        AdsController::CheckCanShowAds.clear();
        AdsController::CheckCanShowBanner.clear();
        OrderActionController::ResetForTests();
        FirstRunData::_time = {};
        FirstRunData::_firstSession = false;
        engine::Log::SetStderr(false);
    }
    ~Ads() override {
        AdsController::ResetForTests();
        OrderActionController::ResetForTests();
        // Predicates and handlers the cases hung on shared lists capture the cases' locals.
        AdsController::CheckCanShowAds.clear();
        AdsController::CheckCanShowBanner.clear();
        InterstitialBannerController::OnOpen.Clear();
        InterstitialBannerController::OnClose.Clear();
        engine::Log::SetStderr(true);
    }

    // Installs the simulator with this scenario (JSON, as a --ads-scenario file holds it).
    engine::SimulatedAdNetworks& Scenario(const std::string& json) {
        std::string why;
        auto s = engine::AdScenario::Parse(json, why);
        EXPECT_TRUE(s) << why;
        sim = &engine::Services::Emplace<engine::SimulatedAdNetworks>(s ? *s : engine::AdScenario{});
        return *sim;
    }

    // The install as old as this (the first-run record written before Init reads it).
    void InstallAge(double seconds) {
        auto t = runner.Clock().UtcNow() - std::chrono::duration_cast<engine::UtcTime::duration>(std::chrono::duration<double>(seconds));
        engine::Preferences::SetString(FirstRunData::firstRunData, FirstRunData::Format(t));
    }

    // The engine up with the main-thread queue, then the controller's start-up hook.
    void Boot() {
        runner.Start("AdsTest");
        runner.Frame();
        EventInMainThread::Ini();
        AdsController::Init();
    }
    // A sequencer in the scene, as the first scene has it.
    void StartSequencer() {
        engine::SceneObject::Create("Order")->AddComponent<OrderActionController>();
        runner.Frame();
    }

    // Frames until the condition holds; false after a bounded wait for the network threads.
    bool RunUntil(const std::function<bool()>& cond, double wallSeconds = 5) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
        while (std::chrono::steady_clock::now() < end) {
            runner.Frame();
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return cond();
    }
    // Frames while the network threads answer whatever is pending.
    void Settle(int frames = 4) {
        for (int i = 0; i < 3; ++i) {
            if (sim) sim->WaitIdle();
            runner.Frames(frames);
        }
    }
    // Simulated seconds pass, a second at a time (the retry scheduler looks once a second),
    // the networks answering as they go.
    void Pass(double seconds) {
        for (double t = 0; t < seconds; t += 1) {
            runner.RunFor(1.0f, 0.25f);
            if (sim) sim->WaitIdle();
            runner.Frames(2);
        }
    }

    template <class T = IAdsWrapper>
    T* Adapter(size_t i) {
        return i < AdsController::_adsOrder.size() ? dynamic_cast<T*>(AdsController::_adsOrder[i].get()) : nullptr;
    }

    engine::TestRunner runner;
    engine::SimulatedAdNetworks* sim = nullptr;
    engine::LogCapture log;
};

}  // namespace adstest
