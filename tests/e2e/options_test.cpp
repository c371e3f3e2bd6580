// The program's flags: what they set, and the mistakes they refuse with a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

// Every test here passes app::ParseOptions a bare argument list, with no program name in front,
// and reads back either the parsed fields or a refusal whose reason is left in the caller's error
// string. One error string serves all the calls in this test, and it is printed only when a parse
// that should succeed does not.
TEST(Options, FlagsSetTheirFields) {
    std::string error;
    auto o = app::ParseOptions({"--headless", "--autoplay", "--frames", "900", "--seed", "7", "--screenshots", "out",
                                "--screenshot-every", "30", "--start-scene", "GameScene", "--pack", "ships", "--item",
                                "2", "--size", "1024x768", "--renderer", "software", "--no-external",
                                "--promo-url", "https://127.0.0.1:8443", "--stats"},
                               error);
    ASSERT_TRUE(o) << error;
    // noExternal is asked for by its own flag in this list, so this line does not show that
    // autoplay implies it; the parse of --autoplay alone below does.
    EXPECT_TRUE(o->headless && o->autoplay && o->noExternal && o->stats);
    EXPECT_EQ(o->renderer, "software");
    EXPECT_EQ(o->frames, 900u);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->screenshotEvery, 30u);
    EXPECT_EQ(o->startScene, "GameScene");
    // Joined with a slash so that one comparison covers both keys and a failure prints the pair.
    EXPECT_EQ(o->pack + "/" + o->item, "ships/2");
    EXPECT_EQ(o->width, 1024);
    EXPECT_EQ(o->height, 768);
    EXPECT_EQ(o->promoUrl, "https://127.0.0.1:8443");
    auto played = app::ParseOptions({"--autoplay"}, error);
    ASSERT_TRUE(played) << error;
    EXPECT_TRUE(played->noExternal) << "the scripted child never opens a browser";
    EXPECT_EQ(played->autoplayInput, "mouse");
    auto bySwitch = app::ParseOptions({"--autoplay", "--autoplay-input", "switch"}, error);
    ASSERT_TRUE(bySwitch) << error;
    EXPECT_EQ(bySwitch->autoplayInput, "switch");
    auto defaults = app::ParseOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_FALSE(defaults->frames);
    EXPECT_EQ(defaults->width, 0) << "no size given: the window picks its own";
    EXPECT_FALSE(defaults->version || defaults->help);
    auto version = app::ParseOptions({"--version"}, error);
    ASSERT_TRUE(version) << error;
    EXPECT_TRUE(version->version);
    // An empty renderer means none was named, which keeps "no choice" distinct from an explicit
    // gpu or software.
    EXPECT_EQ(defaults->renderer, "");
    EXPECT_FALSE(defaults->stats);
    auto gpu = app::ParseOptions({"--renderer", "gpu"}, error);
    ASSERT_TRUE(gpu) << error;
    EXPECT_EQ(gpu->renderer, "gpu");
}

TEST(Options, MistakesAreRefusedWithAMessage) {
    // Each row pairs the arguments with a fragment of the expected message, so the wording around
    // it may change freely. "12x" checks that trailing characters spoil a number, the 23-digit
    // seed is too large for 64 bits, and "10x10" is refused although its form is right.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "-3"}, "whole number"},
        {{"--frames", "12x"}, "whole number"},
        {{"--seed", "99999999999999999999999"}, "whole number"},
        {{"--screenshot-every", "0"}, "above 0"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "WIDTHxHEIGHT"},
        {{"--renderer", "sofware"}, "takes 'gpu' or 'software'"},
        {{"--autoplay-input", "joystick"}, "takes mouse, touch, keys, gamepad or switch"},
        {{"--renderer", "opengl"}, "takes 'gpu' or 'software'"},
        {{"--promo-url", "http://promo.example"}, "https://"},
        {{"--fly"}, "unknown flag"},
    };
    for (const auto& [args, message] : cases) {
        // Fresh for each row, so a message left by the row before cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << args[0] << ": " << error;
    }
}

TEST(Options, TheVersionIsTheProjects) {
    EXPECT_STREQ(app::Version(), CONSTRUCTOR_VERSION);
    const std::string v = app::Version();
    // Two dots mean three parts, as in 1.2.3.
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2) << v;
}

TEST(Options, KeysAreMatchedWithoutRegardToCase) {
    // "Sights" is also the start of "sights2", so the cases show that whole keys are compared:
    // "ship" and "shipsx" find nothing. A match returns the list's spelling, so "SHIPS" gives
    // "ships".
    const std::vector<std::string> packs = {"ships", "Sights", "vehicles", "sights2"};
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"ships", "ships"}, {"SHIPS", "ships"}, {"sights", "Sights"}, {"SiGhTs", "Sights"},
        {"sights2", "sights2"}, {"ship", std::nullopt}, {"", std::nullopt}, {"shipsx", std::nullopt},
    };
    for (const auto& [given, want] : cases) EXPECT_EQ(app::MatchKey(packs, given), want) << given;
    // A key that only differs in case from another still finds itself.
    EXPECT_EQ(app::MatchKey({"Space", "space"}, "space"), std::optional<std::string>("space"));
}

}  // namespace
