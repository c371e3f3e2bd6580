/*
 * Builds the service settings in layers: the defaults in the struct, then the packaged asset, then
 * whichever members promo.json holds. Current reads them on first use and keeps them; if Set runs
 * before that, neither source is read. BaseUrl checks the address each time it is asked, not when
 * the settings are read.
 */
#include "promo/promo_config.h"

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/data/fields.h"
#include "engine/data/paths.h"
#include "engine/data/resource_store.h"

namespace MoreGames {
namespace {
// Empty until Current or Set fills it. A local static is built on the first call, so it does not
// depend on the order in which source files are initialised.
std::optional<PromoConfig>& Slot() {
    static std::optional<PromoConfig> config;
    return config;
}

template <class T>
void Take(const nlohmann::json& doc, const char* key, T& out) {
    auto it = doc.find(key);
    // A missing key keeps the earlier layer's value, so a promo.json with only caFile still uses
    // the packaged address.
    if (it == doc.end()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) out = it->get<std::string>();
        else engine::Log::Error("promo.json: ", key, " is not a text; ignored");
    } else {
        // The number is converted to the member's type, so 2.5 for maxBodyKB becomes 2. Ranges are
        // not checked here.
        if (it->is_number()) out = it->get<T>();
        else engine::Log::Error("promo.json: ", key, " is not a number; ignored");
    }
}
}  // namespace

void PromoConfig::Fields(engine::FieldVisitor& v) {
    engine::Field(v, "serviceUrl", serviceUrl);
    engine::Field(v, "caFile", caFile);
    engine::Field(v, "connectTimeoutSeconds", connectTimeoutSeconds);
    engine::Field(v, "totalTimeoutSeconds", totalTimeoutSeconds);
    engine::Field(v, "maxBodyKB", maxBodyKB);
}

PromoConfig PromoConfig::Read() {
    PromoConfig config;
    if (auto packaged = engine::ResourceStore::TryLoad<PromoConfig>("PromoConf")) config = *packaged;
    const std::filesystem::path local = engine::Paths::DataDir() / "promo.json";
    std::error_code ec;
    // An empty data folder would make the path relative to the working directory, so it is ruled
    // out first. With ec, a failed lookup counts as no file instead of throwing.
    if (!engine::Paths::DataDir().empty() && std::filesystem::exists(local, ec)) {
        std::ifstream in(local);
        std::stringstream ss;
        ss << in.rdbuf();
        nlohmann::json doc = nlohmann::json::parse(ss.str(), nullptr, false);
        if (doc.is_discarded() || !doc.is_object()) {
            engine::Log::Error(local.string(), " is not a JSON object; the packaged promotion settings stay");
        } else {
            Take(doc, "serviceUrl", config.serviceUrl);
            Take(doc, "caFile", config.caFile);
            Take(doc, "connectTimeoutSeconds", config.connectTimeoutSeconds);
            Take(doc, "totalTimeoutSeconds", config.totalTimeoutSeconds);
            Take(doc, "maxBodyKB", config.maxBodyKB);
        }
    }
    return config;
}

const PromoConfig& PromoConfig::Current() {
    if (!Slot()) Slot() = Read();
    // Set assigns into this same slot, so a reference kept by a caller shows the new values.
    return *Slot();
}

void PromoConfig::Set(PromoConfig config) { Slot() = std::move(config); }

std::string PromoConfig::BaseUrl(const PromoConfig& config) {
    std::string url = config.serviceUrl;
    if (url.empty()) return {};
    // The answer decides what a child sees, so it only comes over a verified connection.
    if (url.rfind("https://", 0) != 0) {
        engine::Log::Error("The promotion service address must start with https://; there is no service this run");
        return {};
    }
    while (url.size() > 8 && url.back() == '/') url.pop_back();
    return url;
}

}  // namespace MoreGames
