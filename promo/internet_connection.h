#pragma once
// Whether the network can be reached, with the subscribers told each time it can.

#include <string_view>

#include "engine/core/event.h"

namespace MoreGames {

class InternetConnection {
public:
    static void AddOnInternetExist(engine::Event<>::Handler callback);
    static void RemoveOnInternetExist(const engine::Event<>::Handler& callback);
    // False when nothing can be reached; otherwise every subscriber is called and it is true.
    // Reachable: a network interface other than loopback is up with a route, or the
    // configured promotion service is itself on this machine.
    static bool IsExist();
    // The same test for a request to url (a loopback address needs no network).
    static bool ReachableFor(std::string_view url);

private:
    static inline engine::Event<> _internetExistEvent;
};

}  // namespace MoreGames
