/*
 * Builds catalogue answers from small string helpers and gives each test its own engine state.
 * Tile turns a link, picture bytes and a name into numbered entries, Entry and Dict nest them, and
 * Plist wraps the whole as a document for MoreGamesController::ApplyAnswer. Promo resets the
 * static controller state before and after each test, because it would otherwise pass from one
 * test to the next.
 */
#pragma once
// The catalogue's tests: a running engine without drawing, a fresh data folder and
// preferences, a fake device, and answers written as property lists.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "engine/backend/backend.h"
#include "engine/platform/device_info.h"
#include "engine/platform/image.h"
#include "engine/platform/services.h"
#include "engine/render/render_module.h"
#include "engine/testing/test_runner.h"
#include "promo/more_games_controller.h"
#include "promo/promo_config.h"

namespace promotest {

// Encodes an opaque picture of one colour. The bytes are first filled with 255, then the loop
// steps over four bytes per pixel to set red, so a 2 by 1 picture changes bytes 0 and 4.
inline std::string Png(int w, int h, uint8_t red = 200) {
    engine::Bitmap b;
    b.width = w;
    b.height = h;
    b.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 0; i < b.rgba.size(); i += 4) b.rgba[i] = red;
    return *engine::EncodePng(b);
}

inline std::string B64(const std::string& bytes) {
    static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Comparing i + 2 with the size avoids the unsigned wrap that size() - 2 would give for input
    // under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int k = 18; k >= 0; k -= 6) out.push_back(t[(v >> k) & 63]);
    }
    // One byte left gives two characters and two pads, so "A" becomes "QQ=="; two bytes give three
    // characters and one pad, so "Hi" becomes "SGk=".
    if (i + 1 == bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += {t[(v >> 18) & 63], t[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += {t[(v >> 18) & 63], t[(v >> 12) & 63], t[(v >> 6) & 63], '='};
    }
    return out;
}

// <key>k</key> followed by the raw value element.
inline std::string Entry(const std::string& key, const std::string& valueXml) {
    return "<key>" + key + "</key>" + valueXml;
}
inline std::string Str(const std::string& s) { return "<string>" + s + "</string>"; }
inline std::string Int(long long v) { return "<integer>" + std::to_string(v) + "</integer>"; }
inline std::string Dict(const std::string& entries) { return "<dict>" + entries + "</dict>"; }
inline std::string Plist(const std::string& entries) {
    return R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0">)" + Dict(entries) + "</plist>";
}
// An empty png still writes the image key with an empty string, while an empty name leaves the
// text key out.
inline std::string Tile(int i, const std::string& url, const std::string& png, const std::string& name = "") {
    std::string n = std::to_string(i);
    return Entry("MoreGameUrl" + n, Str(url)) + Entry("MoreGameImg" + n, Str(png.empty() ? "" : B64(png))) +
           (name.empty() ? "" : Entry("MoreGameImgText" + n, Str(name)));
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
inline void WriteFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

class Promo : public ::testing::Test {
protected:
    Promo() {
        engine::InstallRenderModule();
        engine::NullBackend::Install(1280, 720);
        MoreGames::MoreGamesController::ResetForTests();
        device = &engine::Services::Emplace<engine::FakeDeviceInfo>();
        MoreGames::PromoConfig config;
        config.serviceUrl = "https://promo.test";
        MoreGames::PromoConfig::Set(config);
    }
    ~Promo() override {
        MoreGames::MoreGamesController::ResetForTests();
        engine::Services::Reset();
    }
    std::filesystem::path Data(const std::string& name) const { return runner.DataDir() / name; }

    engine::TestRunner runner;
    engine::FakeDeviceInfo* device = nullptr;
};

}  // namespace promotest
