#pragma once
// The link configuration ("UrlsConf"): the game's own store link and the picture the
// settings window shares, and the mark that the game has been rated.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace engine {
class FieldVisitor;
}

class URl;

class Urls {
public:
    enum class keys : int { Game = 0 };

    std::vector<URl> _urls;

    const std::vector<URl>& All() const { return _urls; }
    void SetAll(std::vector<URl> value);
    // The Android link of the first record with that key; this platform's stores all use it.
    std::optional<std::string> Get(keys key) const;
    // Replaces the first record with the same key; without one nothing changes.
    void Set(const URl& rec);

    void Fields(engine::FieldVisitor& v);
};

class URl {
public:
    Urls::keys key = Urls::keys::Game;
    std::string AndrVal;
    std::string HuaweiVal;
    std::string IOSVal;

    URl() = default;
    // All three stores get the same link.
    URl(Urls::keys key_, const std::string& value) : key(key_), AndrVal(value), HuaweiVal(value), IOSVal(value) {}

    void Fields(engine::FieldVisitor& v);
};

class UrlsAsset {
public:
    static constexpr const char* PathResourcesConfigUrls = "UrlsConf";

    ::Urls _urls;
    std::shared_ptr<engine::Sprite> _shareImg;
    std::string nameAppKey;
    std::string shareText;

    // Read from the resource store on every use; nothing (logged) when it cannot be loaded.
    static std::shared_ptr<UrlsAsset> LoadAsset();

    const ::Urls& Urls() const { return _urls; }
    const std::shared_ptr<engine::Sprite>& ShareImg() const { return _shareImg; }
    const std::string& NameApp() const { return nameAppKey; }
    const std::string& ShareKey() const { return shareText; }

    void Fields(engine::FieldVisitor& v);
};

namespace Like {

class IlikeData {
public:
    static constexpr const char* likeMark = "IlikeClick";

    // The game has been rated (the stored mark is 1; a missing mark reads as 0).
    static bool IsClicked();
    static void SetIsClicked(bool value);
};

}  // namespace Like
