#pragma once
// Sharing a picture with an invitation text. The desktop has no share sheet: the text goes to
// the clipboard and the picture is saved next to the screenshots, in the game's album of the
// gallery.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct ShareOutcome {
    bool textCopied = false;
    std::optional<std::filesystem::path> picture;  // where the picture went, when one was given and saved
};

class ShareSheet {
public:
    virtual ~ShareSheet() = default;
    // Either part may be empty. pngBytes are saved under fileName (a plain name). Main thread.
    virtual ShareOutcome Share(std::string_view text, std::string_view pngBytes, std::string_view fileName) = 0;
};

class DesktopShareSheet final : public ShareSheet {
public:
    explicit DesktopShareSheet(std::string album = "Constructor") : _album(std::move(album)) {}
    // The clipboard needs the SDL video subsystem; without it the text is only logged as not
    // copied. The picture goes through Services::Gallery().
    ShareOutcome Share(std::string_view text, std::string_view pngBytes, std::string_view fileName) override;

private:
    std::string _album;
};

class FakeShareSheet final : public ShareSheet {
public:
    ShareOutcome Share(std::string_view text, std::string_view pngBytes, std::string_view fileName) override;
    struct Shared {
        std::string text, pngBytes, fileName;
    };
    std::vector<Shared> shared;
};

}  // namespace engine
