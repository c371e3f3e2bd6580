/*
 * Looks terms up in compiled catalogues and falls back from a regional language to its base
 * language and then to a configured one. Setting a language builds a chain of catalogues, each
 * read from disk at most once and kept in memory, and a lookup walks that chain until one has the
 * term. The base class turns a miss into the term itself, so callers of Translate get text to show
 * either way. The fake answers from tables in memory in a similar order.
 */
#include "engine/platform/localization.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/bidi.h"
#include "engine/platform/locale_names.h"
#include "engine/platform/text_checks.h"

namespace engine {

std::string Localization::Translate(std::string_view term) {
    if (auto text = Lookup(term)) return *text;
    // The set is keyed by the term alone, so a term reported in one language is not reported again
    // after a switch to another.
    if (_reported.find(term) == _reported.end()) {
        _reported.emplace(term);
        Log::Warning("No translation for '", LogSafe(term), "' in language ", Language());
    }
    return std::string(term);
}

std::string Localization::TranslateForDisplay(std::string_view term) { return BidiToVisual(Translate(term)); }

namespace {
// Falls back to the working directory when the link to the running program cannot be read.
std::filesystem::path ProgramLocaleDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path(ec) : exe.parent_path()) / "locale";
}
}  // namespace

// The check comes first because the code after it follows counts and offsets taken from the bytes
// themselves.
std::optional<CatalogueLocalization::Catalogue> ReadMoCatalogue(std::string_view bytes, std::string* why) {
    if (!CheckMoCatalogue(bytes, why)) return std::nullopt;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool swap = b[0] == 0x95;  // big-endian (CheckMoCatalogue accepted one of the two orders)
    // Assembles the number byte by byte, so the result depends neither on the machine's byte order
    // nor on the alignment of the data.
    auto word = [&](uint64_t at) -> uint32_t {
        const unsigned char* p = b + at;
        return swap ? uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24
                    : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    };
    const uint32_t n = word(8), originals = word(12), translations = word(16);
    // Each table entry is eight bytes, a length and then an offset. The index is widened to 64
    // bits so that the multiplication and sum cannot wrap.
    auto text = [&](uint32_t table, uint32_t i) {
        uint32_t len = word(table + uint64_t(i) * 8), at = word(table + uint64_t(i) * 8 + 4);
        return bytes.substr(at, len);
    };
    CatalogueLocalization::Catalogue out;
    for (uint32_t i = 0; i < n; ++i) {
        // Plural entries hold their forms one after another, each ended by a NUL.
        std::string_view id = text(originals, i), str = text(translations, i);
        // Cutting at the first NUL keeps the first form; without a NUL, find gives npos and the
        // whole text stays.
        id = id.substr(0, id.find('\0'));
        str = str.substr(0, str.find('\0'));
        // Leaving empty texts out is what lets Lookup go on to the next catalogue for them.
        if (id.empty() || str.empty()) continue;  // the header; a term left untranslated
        out.emplace(std::string(id), std::string(str));
    }
    return out;
}

CatalogueLocalization::CatalogueLocalization() : CatalogueLocalization(Config{}) {}

CatalogueLocalization::CatalogueLocalization(Config config) : _config(std::move(config)) {
    // Must be settled before SetLanguage, which loads catalogues from this folder.
    if (_config.localeDir.empty()) _config.localeDir = ProgramLocaleDir();
    if (!SetLanguage(EnvironmentLanguageCode())) SetLanguage("en");
}

// A code without any catalogue still succeeds and becomes the current language; only a name that
// yields no code is refused, before the chain is touched.
bool CatalogueLocalization::SetLanguage(std::string_view language) {
    std::string code = LanguageCode(language);
    if (code.empty()) {
        Log::Warning("Not a language: '", LogSafe(language), "'");
        return false;
    }
    std::vector<std::string> wanted{code};
    std::string lang = LanguageOfLocale(code);
    if (lang != code) wanted.push_back(lang);
    // With "en" as the fallback, "pt_BR" gives pt_BR, pt, en, while "en_GB" gives just en_GB, en,
    // since the fallback is already there as the base language.
    if (!_config.fallbackLanguage.empty() && _config.fallbackLanguage != lang) wanted.push_back(_config.fallbackLanguage);
    _chain.clear();
    for (const std::string& c : wanted)
        if (const Catalogue* cat = Load(c)) _chain.push_back(cat);
    // These calls answer from the cache, so nothing is read or logged a second time.
    if (!Load(code) && !Load(lang))
        Log::Info("No catalogue for language ", code, " in ", _config.localeDir.string(), ": its terms come from ",
                  _config.fallbackLanguage.empty() ? "nowhere" : _config.fallbackLanguage);
    _language = code;
    return true;
}

// The returned pointer stays good while other catalogues are added, because a std::map does not
// move its elements; the chain depends on this.
const CatalogueLocalization::Catalogue* CatalogueLocalization::Load(const std::string& code) {
    auto found = _loaded.find(code);
    if (found != _loaded.end()) return found->second ? &*found->second : nullptr;
    // The empty entry is made before the file is tried, so every failure below is remembered and
    // the file is neither retried nor reported again.
    std::optional<Catalogue>& slot = _loaded[code];
    std::filesystem::path mo = _config.localeDir / code / "LC_MESSAGES" / (_config.domain + ".mo");
    std::error_code ec;
    if (!std::filesystem::exists(mo, ec)) return nullptr;
    std::string why;
    auto size = std::filesystem::file_size(mo, ec);
    // The size is limited before the buffer is allocated; 64u << 20 is 64 MiB.
    if (ec || !std::filesystem::is_regular_file(mo, ec) || size > (64u << 20)) {
        why = "not a readable file of sane size";
    } else {
        std::ifstream in(mo, std::ios::binary);
        std::string bytes(static_cast<size_t>(size), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A file that shrank after it was measured gives a short read, which fails the stream.
        if (in) slot = ReadMoCatalogue(bytes, &why);
        else why = "could not be read";
        if (slot) return &*slot;
    }
    Log::Error("Translation catalogue ", mo.string(), " is damaged (", why, "); its terms are not used");
    return nullptr;
}

std::optional<std::string> CatalogueLocalization::Lookup(std::string_view term) {
    if (term.empty()) return std::nullopt;
    for (const Catalogue* cat : _chain) {
        auto it = cat->find(term);
        if (it != cat->end()) return it->second;
    }
    return std::nullopt;
}

bool FakeLocalization::SetLanguage(std::string_view lang) {
    std::string code = LanguageCode(lang);
    if (code.empty()) return false;
    language = code;
    return true;
}

std::optional<std::string> FakeLocalization::Lookup(std::string_view term) {
    // Recorded before the search, so misses are listed too, and repeats appear each time.
    lookups.emplace_back(term);
    // The last resort is fixed to "en" here, and an empty text in a table counts as found.
    for (const std::string& lang : {language, LanguageOfLocale(language), std::string("en")}) {
        auto cat = catalogues.find(lang);
        if (cat == catalogues.end()) continue;
        auto it = cat->second.find(term);
        if (it != cat->second.end()) return it->second;
    }
    return std::nullopt;
}

}  // namespace engine
