#pragma once
// A button that opens the maker's page of games: a fixed link, replaced by the catalogue's
// once it has loaded and only if it offers one.

#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/ui/graphic.h"

namespace MoreGames {

class MoreGamesButton : public engine::Component {
public:
    engine::Ref<engine::Image> _ico;
    std::string defaltAndroid;
    std::string defaultIOS;
    std::string _url;

    const char* TypeName() const override { return "MoreGamesButton"; }
    void Fields(engine::FieldVisitor& v) override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // A missing picture keeps the authored one, an empty link the default.
    void Apply(std::shared_ptr<engine::Sprite> sprite, const std::string& url);
    void onClick();
    const std::string& DefaultUrl() const { return defaltAndroid; }

private:
    bool _waiting = false;
};

}  // namespace MoreGames
