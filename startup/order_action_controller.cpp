/*
 * Runs registered start-up steps one after another. Start copies the registered actions into a
 * queue, NextStep posts RunNext to the main thread, and RunNext makes the front entry current and
 * calls it. The chain then waits until FinishStep is called with that same name. The state is
 * static and guarded by one mutex; a step registered after the queue is built is not picked up.
 */
#include "startup/order_action_controller.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/core/main_thread.h"

namespace Kobbly::OrderAction {

std::string_view ToString(NameOrder n) {
    switch (n) {
        case NameOrder::empty: return "empty";
        case NameOrder::IniFirebase: return "IniFirebase";
        case NameOrder::IniAdmob: return "IniAdmob";
        case NameOrder::IniAppod: return "IniAppod";
        case NameOrder::reqAdmobInt: return "reqAdmobInt";
        case NameOrder::reqAppodInt: return "reqAppodInt";
        case NameOrder::reqAdmobBan: return "reqAdmobBan";
        case NameOrder::reqAdmobReward: return "reqAdmobReward";
        case NameOrder::reqAppodBan: return "reqAppodBan";
        case NameOrder::reqAppodReward: return "reqAppodReward";
        case NameOrder::checkGDPR: return "checkGDPR";
    }
    return "?";
}

// Built on first use, so steps can be registered before a controller exists.
OrderActionController::State& OrderActionController::S() {
    static State s;
    return s;
}

void OrderActionController::AddToOrderOnIni(NameOrder key, Action action) {
    std::lock_guard lock(S().lock);
    S()._orderOnIni[key] = std::move(action);
}

bool OrderActionController::HasRegistered(NameOrder key) {
    std::lock_guard lock(S().lock);
    return S()._orderOnIni.count(key) > 0;
}

NameOrder OrderActionController::CurrentState() {
    std::lock_guard lock(S().lock);
    return S()._curState;
}

void OrderActionController::Start() {
    {
        std::lock_guard lock(S().lock);
        if (S()._started) return;
        S()._started = true;
        // The queue follows _order, not the order of registration; names without a registered
        // action are left out.
        for (NameOrder name : _order) {
            auto it = S()._orderOnIni.find(name);
            if (it != S()._orderOnIni.end()) S()._orders.emplace_back(name, it->second);
        }
    }
    NextStep();
}

void OrderActionController::NextStep() {
    {
        std::lock_guard lock(S().lock);
        if (S()._orders.empty()) return;
    }
    // Always a later update, never inside the caller.
    engine::PostToMainThread(&OrderActionController::RunNext);
}

void OrderActionController::RunNext() {
    NameOrder name;
    Action action;
    {
        std::lock_guard lock(S().lock);
        if (S()._orders.empty()) return;
        name = S()._orders.front().first;
        action = std::move(S()._orders.front().second);
        S()._orders.pop_front();
        S()._curState = name;
    }
    // A step without an action stays current until someone finishes it.
    if (!action) return;
    // The lock is released by now, so a slow action does not block other threads that register or
    // finish steps.
    try {
        action();
    } catch (const std::exception& e) {
        engine::Log::Exception("Oreder Action, ", ToString(name), " ---> ", e.what());
        // Finishes a step that threw, or the queue would stall. If it had already reported itself,
        // the name no longer matches and this does nothing.
        FinishStep(name);
    } catch (...) {
        engine::Log::Exception("Oreder Action, ", ToString(name), " ---> unknown exception");
        FinishStep(name);
    }
}

void OrderActionController::FinishStep(NameOrder nameOrder) {
    {
        std::lock_guard lock(S().lock);
        // Drops late or repeated reports, so one step cannot start two successors.
        if (nameOrder != S()._curState) return;
        S()._curState = NameOrder::empty;
    }
    NextStep();
}

void OrderActionController::ResetForTests() {
    std::lock_guard lock(S().lock);
    S()._orderOnIni.clear();
    S()._orders.clear();
    S()._curState = NameOrder::empty;
    S()._started = false;
}

}  // namespace Kobbly::OrderAction
