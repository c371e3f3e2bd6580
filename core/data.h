#pragma once
// The content catalogue (the "Data" asset) and the play state of this run.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cars/cars_data.h"
#include "cars/cars_saves.h"
#include "engine/data/field_visitor.h"
#include "engine/render/texture.h"

namespace Data {

struct ItemsData {
    std::string name;  // the item key
    void Fields(engine::FieldVisitor& v);
};

class PackData {
public:
    static constexpr const char* kMyPicturesKey = "myPictures";
    static constexpr const char* iconsFolder = "Sprites/ItemsIcons";
    static constexpr const char* bgFolder = "Sprites/BgsItemsMenu";

    std::string nameID;
    std::string _itemsIconsAtlas;
    std::string _bgName;
    std::vector<ItemsData> _items;
    // Where the items stand on the pack's backdrop (the water line, the road, the ground), as a
    // share of the backdrop's height from its bottom edge; without it the row keeps the height
    // the item menu was laid out with.
    std::optional<float> _groundLine;
    // The foreground props painted into the backdrop (an island, a lighthouse), which the
    // items must never pass over: rectangles [x, y, width, height] in the backdrop picture's
    // own units, its centre at 0 and y up, (x, y) the bottom-left corner.
    std::vector<engine::Rect> _props;
    // Not authored: a pack whose items come at run time (the parents' own pictures) names its
    // item icons one sprite each, and its card, which the pack-icon atlas does not hold.
    std::vector<std::string> _iconSprites;
    std::string _cardSprite;

    void Fields(engine::FieldVisitor& v);
    const std::string& PackId() const { return nameID; }
    const std::string& NmeIco() const { return nameID; }
    const std::vector<ItemsData>& Items() const { return _items; }
    // Loaded anew on every read.
    std::shared_ptr<engine::Sprite> Bg() const;
    std::vector<std::shared_ptr<engine::Sprite>> LoadItemsIco(std::shared_ptr<engine::SpriteAtlas>& asset) const;
};

class Data {
public:
    std::string _packIcoFolder;
    std::shared_ptr<Car::CarsData> _carData;
    std::vector<PackData> _packDatas;

    void Fields(engine::FieldVisitor& v);
    const std::vector<PackData>& PackDatas() const { return _packDatas; }
    const std::shared_ptr<Car::CarsData>& CarData() const { return _carData; }
    std::vector<std::shared_ptr<engine::Sprite>> LoadPackIco(std::shared_ptr<engine::SpriteAtlas>& asset) const;
    const PackData* FindPack(const std::string& nameID) const;
    PackData* FindPack(const std::string& nameID);
    // Appends the pack of the parents' own pictures (empty until one is ready) when the
    // catalogue has none of that key.
    void AddMyPicturesPack();
};

class PlayerData {
public:
    static constexpr int COUNT_PRIZE = 5;

    int CountPrize() const { return _countPrize; }
    // Every change is handed to PrizeProgress, which stores it when a parent asked for that.
    void SetCountPrize(int v);
    // At or past the cycle: a picture finished after an interrupted prize still gives one.
    bool IsPrizeFinish() const { return _countPrize >= COUNT_PRIZE; }
    // No text (before any pack was chosen in this run) is not the same as "".
    const std::optional<std::string>& CurrPackKey() const { return _currPackKey; }
    void SetCurrPackKey(std::optional<std::string> v) { _currPackKey = std::move(v); }
    const std::optional<std::string>& CurrItemKey() const { return _currItemKey; }
    void SetCurrItemKey(std::optional<std::string> v) { _currItemKey = std::move(v); }
    bool ForbidBannerPack = false;
    // Created and loaded on the first read.
    Car::CarsSaves& CarSaves();

private:
    int _countPrize = 0;
    std::optional<std::string> _currPackKey;
    std::optional<std::string> _currItemKey;
    std::unique_ptr<Car::CarsSaves> _carSaves;
};

void RegisterAssets();

}  // namespace Data
