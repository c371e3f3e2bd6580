/*
 * Reads the catalogue's authored fields, loads its pictures on request and holds the play state's
 * two side effects: a changed prize count is passed on, and the car saves come into being on first
 * use. Loaded pictures are not kept here; the atlas loaders hand the atlas back through their
 * asset parameter beside its sprites.
 */
#include "core/data.h"

#include <algorithm>

#include "core/prize_progress.h"
#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/resource_store.h"

namespace Data {

void PlayerData::SetCountPrize(int v) {
    // Compared before the assignment, since afterwards the two would always be equal. Going from 4
    // to 5 reports 5 once; setting 5 again reports nothing.
    const bool changed = v != _countPrize;
    _countPrize = v;
    if (changed) PrizeProgress::OnCountChanged(v);
}

void ItemsData::Fields(engine::FieldVisitor& v) { engine::Field(v, "name", name); }

// The fields _iconSprites and _cardSprite are not visited, so reading a pack leaves them as they
// were.
void PackData::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "nameID", nameID);
    engine::Field(v, "_itemsIconsAtlas", _itemsIconsAtlas);
    engine::Field(v, "_bgName", _bgName);
    engine::Field(v, "_items", _items);
    engine::Field(v, "_groundLine", _groundLine);
    engine::Field(v, "_props", _props);
}

std::shared_ptr<engine::Sprite> PackData::Bg() const {
    return engine::ResourceStore::Load<engine::Sprite>(std::string(bgFolder) + "/" + _bgName);
}

namespace {
std::vector<std::shared_ptr<engine::Sprite>> LoadAtlas(const std::string& path,
                                                       std::shared_ptr<engine::SpriteAtlas>& asset) {
    asset = engine::ResourceStore::Load<engine::SpriteAtlas>(path);
    // An atlas that does not load gives an empty list and leaves asset null.
    if (!asset) return {};
    return asset->GetSprites();
}
}  // namespace

std::vector<std::shared_ptr<engine::Sprite>> PackData::LoadItemsIco(std::shared_ptr<engine::SpriteAtlas>& asset) const {
    if (!_iconSprites.empty()) {
        // No atlas stands behind these sprites, so one left in asset by an earlier load is let go.
        asset.reset();
        std::vector<std::shared_ptr<engine::Sprite>> icons;
        // A path that does not load is skipped, and the sort below reorders the rest, so positions
        // in the result do not match those in _iconSprites.
        for (const std::string& path : _iconSprites)
            if (auto s = engine::ResourceStore::Load<engine::Sprite>(path)) icons.push_back(std::move(s));
        // Named by their item keys exactly: shortest first, so that the first whose name begins
        // with a key is that key's own.
        std::stable_sort(icons.begin(), icons.end(),
                         [](const auto& a, const auto& b) { return a->Name().size() < b->Name().size(); });
        return icons;
    }
    return LoadAtlas(std::string(iconsFolder) + "/" + _itemsIconsAtlas, asset);
}

void Data::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_packIcoFolder", _packIcoFolder);
    engine::Field(v, "_carData", _carData);
    engine::Field(v, "_packDatas", _packDatas);
}

std::vector<std::shared_ptr<engine::Sprite>> Data::LoadPackIco(std::shared_ptr<engine::SpriteAtlas>& asset) const {
    return LoadAtlas(_packIcoFolder, asset);
}

// The result points into _packDatas: a pack appended later can move the elements and leave it
// dangling. If two packs share an ID, the first is found.
const PackData* Data::FindPack(const std::string& nameID) const {
    for (const PackData& p : _packDatas)
        if (p.nameID == nameID) return &p;
    return nullptr;
}

PackData* Data::FindPack(const std::string& nameID) {
    for (PackData& p : _packDatas)
        if (p.nameID == nameID) return &p;
    return nullptr;
}

void Data::AddMyPicturesPack() {
    // A repeated call therefore adds no second pack and leaves the present one's contents alone.
    if (FindPack(PackData::kMyPicturesKey)) return;
    PackData p;
    p.nameID = PackData::kMyPicturesKey;
    // The item menu stands the pictures on the meadow of the animals' backdrop.
    p._bgName = "animals";
    p._groundLine = 0.2109f;
    p._cardSprite = "Sprites/UI/pack_my_pictures";
    _packDatas.push_back(std::move(p));
}

Car::CarsSaves& PlayerData::CarSaves() {
    if (!_carSaves) {
        _carSaves = std::make_unique<Car::CarsSaves>();
        _carSaves->Ini();
    }
    // The object is never replaced once made, so the reference holds for as long as this
    // PlayerData lives.
    return *_carSaves;
}

void RegisterAssets() {
    engine::ResourceStore::RegisterJsonAsset<Data>("Data");
    engine::ResourceStore::RegisterJsonAsset<Car::CarsData>("CarsData");
}

}  // namespace Data
