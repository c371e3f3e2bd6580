#include "ads/i_ads_wrapper.h"

#include "core/main_thread_events.h"
#include "engine/core/main_thread.h"

namespace Kobbly::Ads {

void PostToMain(std::function<void()> work) {
    if (!work) return;
    if (EventInMainThread::TrySubscribe(work)) return;
    // Before the queue's object exists (or after it is gone): the engine's own hand-over.
    engine::PostToMainThread(std::move(work));
}

}  // namespace Kobbly::Ads
