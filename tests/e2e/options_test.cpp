// The program's flags: what they set, and the mistakes they refuse with a message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/options.h"

namespace {

TEST(Options, FlagsSetTheirFields) {
    std::string error;
    auto o = app::ParseOptions({"--headless", "--autoplay", "--frames", "900", "--seed", "7", "--screenshots", "out",
                                "--screenshot-every", "30", "--start-scene", "GameScene", "--pack", "ships", "--item",
                                "2", "--size", "1024x768", "--renderer", "software", "--no-external",
                                "--promo-url", "https://127.0.0.1:8443", "--stats"},
                               error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless && o->autoplay && o->noExternal && o->stats);
    EXPECT_EQ(o->renderer, "software");
    EXPECT_EQ(o->frames, 900u);
    EXPECT_EQ(o->seed, 7u);
    EXPECT_EQ(o->screenshotEvery, 30u);
    EXPECT_EQ(o->startScene, "GameScene");
    EXPECT_EQ(o->pack + "/" + o->item, "ships/2");
    EXPECT_EQ(o->width, 1024);
    EXPECT_EQ(o->height, 768);
    EXPECT_EQ(o->promoUrl, "https://127.0.0.1:8443");
    auto defaults = app::ParseOptions({}, error);
    ASSERT_TRUE(defaults);
    EXPECT_FALSE(defaults->headless);
    EXPECT_FALSE(defaults->frames);
    EXPECT_EQ(defaults->width, 1280);
    EXPECT_EQ(defaults->renderer, "");
    EXPECT_FALSE(defaults->stats);
    auto gpu = app::ParseOptions({"--renderer", "gpu"}, error);
    ASSERT_TRUE(gpu) << error;
    EXPECT_EQ(gpu->renderer, "gpu");
}

TEST(Options, MistakesAreRefusedWithAMessage) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frames"}, "needs a value"},
        {{"--frames", "-3"}, "whole number"},
        {{"--frames", "12x"}, "whole number"},
        {{"--seed", "99999999999999999999999"}, "whole number"},
        {{"--screenshot-every", "0"}, "above 0"},
        {{"--size", "1280"}, "WIDTHxHEIGHT"},
        {{"--size", "10x10"}, "WIDTHxHEIGHT"},
        {{"--renderer", "sofware"}, "takes 'gpu' or 'software'"},
        {{"--renderer", "opengl"}, "takes 'gpu' or 'software'"},
        {{"--promo-url", "http://promo.example"}, "https://"},
        {{"--fly"}, "unknown flag"},
    };
    for (const auto& [args, message] : cases) {
        std::string error;
        EXPECT_FALSE(app::ParseOptions(args, error)) << args[0];
        EXPECT_NE(error.find(message), std::string::npos) << args[0] << ": " << error;
    }
}

}  // namespace
