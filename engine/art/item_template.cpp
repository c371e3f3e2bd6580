/*
 * Builds the JSON for an item's root component from two given reference lists and fixed settings.
 */
#include "engine/art/item_template.h"

#include <utility>

namespace engine::art {

nlohmann::ordered_json ItemObjComponent(nlohmann::ordered_json parts, nlohmann::ordered_json zones) {
    // A list of pairs that each start with a string becomes a JSON object, and ordered_json keeps
    // the keys in this order.
    return {{"type", "ItemObj"},
            {"_parts", std::move(parts)},
            {"_emptyImg", "Silhouette:SpriteRenderer"},
            {"_minDist", 0.2},
            {"_zones", std::move(zones)},
            {"_finishZonePref", "Prefabs/FinishPartZone"},
            {"_finishZoneContent", "FinishZones:Transform"},
            {"_focusController", ":FocusController"},
            {"_fullNameTakePartSound", "Sounds/part_taken.wav"},
            {"_fullNameMoveBackPart", "Sounds/part_back.wav"}};
}

}  // namespace engine::art
