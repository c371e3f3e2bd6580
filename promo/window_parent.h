#pragma once
// Where the promotion pieces put the windows they open, and the parental gate they open.

#include <memory>

#include "engine/data/template.h"

namespace engine {
class Component;
class Transform;
}  // namespace engine
namespace Calculator {
class CalcualteWnd;
}

namespace MoreGames {

// Windows stand under the root canvas of the scene the component is in (its parent when it
// stands in no canvas).
engine::Transform* WindowParent(const engine::Component& from);
// The gate over everything; nothing (logged, naming `who`) without a template.
Calculator::CalcualteWnd* OpenGate(const std::shared_ptr<engine::Template>& gate, const engine::Component& from,
                                   const char* who);

}  // namespace MoreGames
