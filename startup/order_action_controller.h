#pragma once
// The slow start-up work of the ad networks (initialising an SDK, then its first banner and
// interstitial), one step at a time on the main thread, each waiting until the previous one
// has reported that it is done. Adapters register their steps while they are initialised,
// before the first scene; the component in the first scene queues them and drives them.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace Kobbly::OrderAction {

enum class NameOrder : int {
    empty,
    IniFirebase,
    IniAdmob,
    IniAppod,
    reqAdmobInt,
    reqAppodInt,
    reqAdmobBan,
    reqAdmobReward,
    reqAppodBan,
    reqAppodReward,
    checkGDPR,
};

std::string_view ToString(NameOrder n);

class OrderActionController : public engine::Component {
public:
    using Action = std::function<void()>;

    // The run order; fixed here, not authored.
    std::vector<NameOrder> _order{NameOrder::IniFirebase, NameOrder::IniAdmob, NameOrder::IniAppod,
                                  NameOrder::reqAdmobBan, NameOrder::reqAdmobInt};

    const char* TypeName() const override { return "OrderActionController"; }
    void Start() override;

    // Registers (or replaces) the action of a step.
    static void AddToOrderOnIni(NameOrder key, Action action);
    // Only the report for the step now running has an effect.
    static void FinishStep(NameOrder nameOrder);
    static void NextStep();

    static NameOrder CurrentState();
    static bool HasRegistered(NameOrder key);
    // Forget registrations, queue and state (tests).
    static void ResetForTests();

private:
    static void RunNext();

    struct State {
        std::recursive_mutex lock;
        std::map<NameOrder, Action> _orderOnIni;
        std::deque<std::pair<NameOrder, Action>> _orders;
        NameOrder _curState = NameOrder::empty;
        // The first scene is the pack menu, which loads again and again: the queue is built
        // by the first sequencer of the process only.
        bool _started = false;
    };
    static State& S();
};

}  // namespace Kobbly::OrderAction
