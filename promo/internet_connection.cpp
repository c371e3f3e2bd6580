/*
 * Answers whether a request can go out, from the device's network state or a loopback target;
 * IsExist also raises the event, while ReachableFor just tests.
 */
#include "promo/internet_connection.h"

#include "engine/platform/device_info.h"
#include "engine/platform/services.h"
#include "engine/platform/web.h"
#include "promo/promo_config.h"

namespace MoreGames {

void InternetConnection::AddOnInternetExist(engine::Event<>::Handler callback) { _internetExistEvent += callback; }

void InternetConnection::RemoveOnInternetExist(const engine::Event<>::Handler& callback) {
    _internetExistEvent -= callback;
}

bool InternetConnection::ReachableFor(std::string_view url) {
    return engine::Services::DeviceInfo().InternetReachable() || (!url.empty() && engine::IsLoopbackUrl(url));
}

bool InternetConnection::IsExist() {
    if (!ReachableFor(PromoConfig::Current().serviceUrl)) return false;
    // Raised on each successful check, not just on a change from offline to online.
    _internetExistEvent.Raise();
    return true;
}

}  // namespace MoreGames
