#pragma once
// Small checks for text that comes from outside (files, the network, the environment).

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The text with every byte sequence that is not well-formed UTF-8 (stray continuation
// bytes, overlong forms, surrogates, values past U+10FFFF, cut-off sequences) replaced by
// U+FFFD; `replaced` (when given) counts the replacements.
std::string ToValidUtf8(std::string_view text, size_t* replaced = nullptr);

// Whether the bytes are a GNU translation catalogue (.mo) whose header and tables stay inside
// the file, with every string ended by NUL; gettext trusts them blindly. `why` says what is
// wrong otherwise.
bool CheckMoCatalogue(std::string_view bytes, std::string* why = nullptr);

// For quoting outside text in a log line: at most 200 bytes, control characters as '?'.
std::string LogSafe(std::string_view text);

}  // namespace engine
