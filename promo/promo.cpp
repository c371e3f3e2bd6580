/*
 * Tells the resource store which type reads each JSON asset; Mail registers its own.
 */
#include "promo/promo.h"

#include "engine/data/resource_store.h"
#include "promo/mail.h"
#include "promo/promo_config.h"
#include "promo/urls.h"

void RegisterPromoTypes() {
    engine::ResourceStore::RegisterJsonAsset<UrlsAsset>("UrlsAsset");
    engine::ResourceStore::RegisterJsonAsset<MoreGames::PromoConfig>("PromoConf");
    Mail::Mail::RegisterAsset();
}
