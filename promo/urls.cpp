/*
 * Finds and replaces links by key, loads the link asset and keeps the rated mark in the
 * preferences. Get and Set both stop at the first record with the key, so later duplicates are
 * never reached. LoadAsset can return null, which callers have to test.
 */
#include "promo/urls.h"

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/preferences.h"
#include "engine/data/resource_store.h"

void Urls::SetAll(std::vector<URl> value) { _urls = std::move(value); }

std::optional<std::string> Urls::Get(keys key) const {
    for (const URl& u : _urls)
        if (u.key == key) return u.AndrVal;
    // No record gives nullopt, while a record with an empty link gives an empty string.
    return std::nullopt;
}

void Urls::Set(const URl& rec) {
    for (URl& u : _urls)
        if (u.key == rec.key) {
            // The whole record is replaced, including the links for the other stores.
            u = rec;
            return;
        }
}

void Urls::Fields(engine::FieldVisitor& v) { engine::Field(v, "_urls", _urls); }

void URl::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "key", key);
    engine::Field(v, "AndrVal", AndrVal);
    engine::Field(v, "HuaweiVal", HuaweiVal);
    engine::Field(v, "IOSVal", IOSVal);
}

void UrlsAsset::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "_urls", _urls);
    engine::Field(v, "_shareImg", _shareImg);
    engine::Field(v, "nameAppKey", nameAppKey);
    engine::Field(v, "shareText", shareText);
}

std::shared_ptr<UrlsAsset> UrlsAsset::LoadAsset() {
    auto asset = engine::ResourceStore::TryLoad<UrlsAsset>(PathResourcesConfigUrls);
    if (!asset) engine::Log::Error("Obj not Found!");
    return asset;
}

namespace Like {

// Only exactly 1 counts as rated; another stored number reads as not rated.
bool IlikeData::IsClicked() { return engine::Preferences::GetInt(likeMark, 0) == 1; }

void IlikeData::SetIsClicked(bool value) { engine::Preferences::SetInt(likeMark, value ? 1 : 0); }

}  // namespace Like
