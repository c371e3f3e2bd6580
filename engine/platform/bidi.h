#pragma once
// Right-to-left fixing: text in logical order (as typed) into visual order (as drawn, left to
// right), through fribidi. Left-to-right text comes back unchanged.

#include <string>
#include <string_view>

namespace engine {

std::string BidiToVisual(std::string_view utf8);
// True when the text holds any right-to-left letter.
bool HasRightToLeft(std::string_view utf8);

}  // namespace engine
