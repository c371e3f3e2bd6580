#include "promo/promo.h"

#include "engine/data/resource_store.h"
#include "promo/urls.h"

void RegisterPromoTypes() { engine::ResourceStore::RegisterJsonAsset<UrlsAsset>("UrlsAsset"); }
